package com.alibaba.druid.filter.config;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.charset.StandardCharsets;
import java.security.KeyFactory;
import java.security.KeyPair;
import java.security.KeyPairGenerator;
import java.security.SecureRandom;
import java.security.spec.PKCS8EncodedKeySpec;
import java.util.Arrays;
import java.util.Base64;
import javax.crypto.Cipher;

/**
 * Stand-in for the pool's key tool, used by Kestrune's tests.
 *
 * The class name and package match the real tool so Kestrune launches it with exactly the
 * command line it uses in production. KESTRUNE_DOUBLE_MODE picks how it behaves; unset or
 * empty means "normal", which produces a genuine key pair and encrypted password.
 *
 * Like the real tool, it prints both keys before it encrypts, so a password that does not fit
 * one 512-bit block (over 53 UTF-8 bytes) leaves the two key lines on standard output and the
 * cipher's exception on standard error, with exit code 1. Without an argument it prints the
 * current tool's usage line on standard error and exits 1; KESTRUNE_DOUBLE_VERSION=old makes it
 * fail as older versions did, with an uncaught exception.
 *
 * All output goes through unbuffered streams on the raw file descriptors, never through
 * System.out, so the bytes, line ends and write boundaries are exactly the ones written here
 * and do not depend on the platform's default charset or line separator.
 */
public final class ConfigTools {
    private static final OutputStream OUT = new FileOutputStream(FileDescriptor.out);
    private static final OutputStream ERR = new FileOutputStream(FileDescriptor.err);

    private static final int LONG_VALUE_LENGTH = 12_000;

    private static final byte[] SEED = "kestrune seeded key pair".getBytes(StandardCharsets.US_ASCII);

    // "密码测试", escaped so the source does not depend on the compiler's encoding.
    private static final String NON_ASCII_PASSWORD = "\u5bc6\u7801\u6d4b\u8bd5";

    // When KESTRUNE_DOUBLE_LOADED names a file, the class writes its process id there as soon
    // as it is initialised, so a test can tell when a JVM has it loaded, press or not.
    static {
        String loaded = System.getenv("KESTRUNE_DOUBLE_LOADED");
        if (loaded != null && !loaded.isEmpty()) {
            try {
                Path partial = Path.of(loaded + ".partial");
                Files.write(partial, Long.toString(ProcessHandle.current().pid())
                        .getBytes(StandardCharsets.US_ASCII));
                Files.move(partial, Path.of(loaded), java.nio.file.StandardCopyOption.ATOMIC_MOVE,
                        java.nio.file.StandardCopyOption.REPLACE_EXISTING);
            } catch (IOException e) {
                throw new RuntimeException(e);
            }
        }
    }

    private ConfigTools() {}

    public static void main(String[] args) throws Exception {
        // The JVM's own command line, as every local user can read it, for the tests to look at.
        String cmdlineRecord = System.getenv("KESTRUNE_DOUBLE_CMDLINE");
        if (cmdlineRecord != null && !cmdlineRecord.isEmpty()) {
            java.nio.file.Files.write(java.nio.file.Path.of(cmdlineRecord),
                    java.nio.file.Files.readAllBytes(java.nio.file.Path.of("/proc/self/cmdline")));
        }
        String mode = System.getenv("KESTRUNE_DOUBLE_MODE");
        if (mode == null || mode.isEmpty()) {
            mode = "normal";
        }
        switch (mode) {
            case "normal" -> normal(args);
            case "seeded" -> seeded(args);
            case "split" -> split(args);
            case "long" -> longValue();
            case "keyset" -> keySetFromFile();
            case "missing" -> missingPassword(args);
            case "wrongcipher" -> wrongCipher(args);
            case "otherpair" -> otherPair(args);
            case "exit3" -> exitAfterValues(args);
            case "nonascii" -> nonAscii();
            case "stderr" -> stderr();
            case "nomarkers" -> write(OUT, "hello from the double\nsecond line\n");
            case "forever" -> forever();
            case "args" -> echoArgs(args);
            case "pid" -> {
                write(OUT, "pid:" + ProcessHandle.current().pid() + "\n");
                normal(args);
            }
            case "crlf" -> crlf(args);
            case "encrypt" -> encryptWithKey(args);
            default -> {
                write(ERR, "unknown mode " + mode + "\n");
                System.exit(2);
            }
        }
    }

    private static void normal(String[] args) throws Exception {
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA");
        generator.initialize(512);
        printKeysAndPassword(args, generator);
    }

    // Like normal, but the key pair comes from a fixed seed: every run does the same work and
    // prints the same genuine pair, so its run time is steady enough to time against.
    private static void seeded(String[] args) throws Exception {
        SecureRandom random = SecureRandom.getInstance("SHA1PRNG");
        random.setSeed(SEED); // before any output is drawn, so it replaces the system seed
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA");
        generator.initialize(512, random);
        printKeysAndPassword(args, generator);
    }

    private static void printKeysAndPassword(String[] args, KeyPairGenerator generator)
            throws Exception {
        String password = passwordArgument(args);
        KeyPair pair = generator.generateKeyPair();
        write(OUT, "privateKey:" + encoded(pair.getPrivate().getEncoded()) + "\n");
        write(OUT, "publicKey:" + encoded(pair.getPublic().getEncoded()) + "\n");
        // A password over 53 UTF-8 bytes does not fit one block: the cipher throws, and the
        // exception is left to escape just as the real tool lets it.
        write(OUT, "password:" + encrypt(pair, password) + "\n");
    }

    private static String passwordArgument(String[] args) throws IOException {
        if (args.length == 0 && !"old".equals(System.getenv("KESTRUNE_DOUBLE_VERSION"))) {
            write(ERR, "Usage: ConfigTools <password>\n");
            System.exit(1);
        }
        return args[0]; // older versions simply fail here
    }

    private static KeyPair newPair() throws Exception {
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA");
        generator.initialize(512);
        return generator.generateKeyPair();
    }

    // The tool encrypts with the private key so that whoever holds the public key can decrypt.
    private static String encrypt(KeyPair pair, String password) throws Exception {
        Cipher cipher = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        cipher.init(Cipher.ENCRYPT_MODE, pair.getPrivate());
        return encoded(cipher.doFinal(password.getBytes(StandardCharsets.UTF_8)));
    }

    // The pool's ConfigTools.encrypt(key, text): an existing PKCS#8 private key (Base64, first
    // argument) encrypts each password (hex of its UTF-8 bytes, the further arguments, so that
    // no charset can change them on the way) with Cipher "RSA" in ENCRYPT_MODE, one line each.
    private static void encryptWithKey(String[] args) throws Exception {
        PKCS8EncodedKeySpec encodedKey = new PKCS8EncodedKeySpec(Base64.getDecoder().decode(args[0]));
        Cipher cipher = Cipher.getInstance("RSA");
        cipher.init(Cipher.ENCRYPT_MODE, KeyFactory.getInstance("RSA").generatePrivate(encodedKey));
        StringBuilder text = new StringBuilder();
        for (int i = 1; i < args.length; i++) {
            text.append(encoded(cipher.doFinal(unhex(args[i])))).append('\n');
        }
        write(OUT, text.toString());
    }

    private static byte[] unhex(String text) {
        byte[] bytes = new byte[text.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }

    private static String encoded(byte[] bytes) {
        return Base64.getEncoder().encodeToString(bytes);
    }

    // A genuine set whose private key arrives in two reads, so a reader that parses each read
    // on its own loses half.
    private static void split(String[] args) throws Exception {
        KeyPair pair = newPair();
        String privateKey = encoded(pair.getPrivate().getEncoded());
        int half = privateKey.length() / 2;
        write(OUT, "privateKey:" + privateKey.substring(0, half));
        Thread.sleep(400);
        write(OUT, privateKey.substring(half) + "\n");
        write(OUT, "publicKey:" + encoded(pair.getPublic().getEncoded()) + "\n");
        write(OUT, "password:" + encrypt(pair, passwordArgument(args)) + "\n");
    }

    // A set recorded once, printed as it is: KESTRUNE_DOUBLE_KEYSET names its file. Lets tests
    // use keys far larger than a test could afford to make on every run.
    private static void keySetFromFile() throws IOException {
        writeBytes(OUT, Files.readAllBytes(Path.of(System.getenv("KESTRUNE_DOUBLE_KEYSET"))));
    }

    private static void missingPassword(String[] args) throws Exception {
        KeyPair pair = newPair();
        passwordArgument(args);
        write(OUT, "privateKey:" + encoded(pair.getPrivate().getEncoded()) + "\n");
        write(OUT, "publicKey:" + encoded(pair.getPublic().getEncoded()) + "\n");
    }

    // Well-formed, but the cipher holds another password.
    private static void wrongCipher(String[] args) throws Exception {
        KeyPair pair = newPair();
        write(OUT, "privateKey:" + encoded(pair.getPrivate().getEncoded()) + "\n");
        write(OUT, "publicKey:" + encoded(pair.getPublic().getEncoded()) + "\n");
        write(OUT, "password:" + encrypt(pair, passwordArgument(args) + "x") + "\n");
    }

    // The public key and cipher belong together; the private key is of another pair.
    private static void otherPair(String[] args) throws Exception {
        KeyPair pair = newPair();
        write(OUT, "privateKey:" + encoded(newPair().getPrivate().getEncoded()) + "\n");
        write(OUT, "publicKey:" + encoded(pair.getPublic().getEncoded()) + "\n");
        write(OUT, "password:" + encrypt(pair, passwordArgument(args)) + "\n");
    }

    // A valid set, and yet the tool says it failed.
    private static void exitAfterValues(String[] args) throws Exception {
        KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA");
        generator.initialize(512);
        printKeysAndPassword(args, generator);
        write(ERR, "Error: failed after printing\n");
        System.exit(3);
    }

    // A line far longer than any pipe or read buffer; the letter pattern and the ENDEND tail
    // show where a truncated value was cut.
    private static void longValue() throws IOException {
        char[] value = new char[LONG_VALUE_LENGTH];
        for (int i = 0; i < value.length; i++) {
            value[i] = (char) ('A' + (i % 26));
        }
        "ENDEND".getChars(0, 6, value, value.length - 6);
        write(OUT, "privateKey:" + new String(value) + "\n");
        write(OUT, "publicKey:P\n");
        write(OUT, "password:Q\n");
    }

    // Splits the first character's UTF-8 sequence across two writes, so a reader that decodes
    // each read separately produces replacement characters.
    private static void nonAscii() throws Exception {
        byte[] line = ("password:" + NON_ASCII_PASSWORD + "\n").getBytes(StandardCharsets.UTF_8);
        int cut = "password:".length() + 1;
        writeBytes(OUT, Arrays.copyOfRange(line, 0, cut));
        Thread.sleep(300);
        writeBytes(OUT, Arrays.copyOfRange(line, cut, line.length));
    }

    // Marked lines on stderr must not be taken as results.
    private static void stderr() throws IOException {
        write(ERR, "privateKey:FROM_STDERR\npublicKey:FROM_STDERR\npassword:FROM_STDERR\n"
                + "Error: something went wrong\n");
        write(OUT, "plain output without values\n");
        System.exit(1);
    }

    private static void forever() throws Exception {
        write(OUT, "started\n");
        while (true) {
            Thread.sleep(1000);
        }
    }

    // Hex of the UTF-8 bytes, so tests compare the arguments exactly, whatever the console's
    // encoding.
    private static void echoArgs(String[] args) throws IOException {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < args.length; i++) {
            text.append("arg:").append(i).append(':')
                    .append(hex(args[i].getBytes(StandardCharsets.UTF_8))).append('\n');
        }
        text.append("argc:").append(args.length).append('\n');
        write(OUT, text.toString());
    }

    // A genuine set with Windows line ends; the CR and LF of the first line arrive in separate
    // reads.
    private static void crlf(String[] args) throws Exception {
        KeyPair pair = newPair();
        write(OUT, "privateKey:" + encoded(pair.getPrivate().getEncoded()) + "\r");
        Thread.sleep(300);
        write(OUT, "\n");
        write(OUT, "publicKey:" + encoded(pair.getPublic().getEncoded()) + "\r\n");
        write(OUT, "password:" + encrypt(pair, passwordArgument(args)) + "\r\n");
    }

    private static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder(bytes.length * 2);
        for (byte b : bytes) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        }
        return text.toString();
    }

    private static void write(OutputStream stream, String text) throws IOException {
        writeBytes(stream, text.getBytes(StandardCharsets.UTF_8));
    }

    private static void writeBytes(OutputStream stream, byte[] bytes) throws IOException {
        stream.write(bytes);
        stream.flush();
    }
}
