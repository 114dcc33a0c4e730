import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.security.KeyFactory;
import java.security.KeyPairGenerator;
import javax.crypto.Cipher;

/**
 * Kestrune's launcher for the pool's key tool. It starts ahead of a press: it loads and
 * initialises the tool's class (its first argument) and the JDK's RSA classes, then waits.
 * On its standard input comes the password, as a four-byte big-endian length and that many
 * bytes of UTF-8; it then calls the tool's main method with the password as its one argument,
 * exactly as "java -cp jar Tool password" would. An empty password is an empty argument, as
 * "java -cp jar Tool ''" gives it: the tool then encrypts the empty string, where without an
 * argument it would print its usage line, or fail, in older versions.
 *
 * Whatever the tool throws leaves main unchanged, so the JVM prints it and exits with 1 as it
 * does for the tool alone. A tool class that cannot be loaded is reported at the press in the
 * launcher's own words for a missing main class. Standard input closed before a password
 * arrives means the reserve is no longer wanted: the JVM ends quietly.
 *
 * Compiled for Java 8 (javac --release 8), the oldest Java the pool runs on.
 */
public final class KestruneLauncher {
    // Far beyond any password; a longer length is not ours.
    private static final int MAX_PASSWORD_BYTES = 16 * 1024 * 1024;

    private KestruneLauncher() {}

    public static void main(String[] args) throws Throwable {
        if (args.length != 1) {
            System.err.println("usage: KestruneLauncher <tool class>  (password on standard input)");
            System.exit(2);
        }
        String toolName = args[0];
        Class<?> tool = null;
        Throwable loadFailure = null;
        try {
            tool = Class.forName(toolName, true, KestruneLauncher.class.getClassLoader());
        } catch (Throwable failure) {
            loadFailure = failure;
        }
        warmUpRsa();

        String password = readPassword(System.in);
        if (password == null) {
            return;
        }
        if (loadFailure != null) {
            failToLoad(toolName, loadFailure);
        }
        Method main = tool.getMethod("main", String[].class);
        String[] toolArgs = new String[] {password};
        try {
            main.invoke(null, (Object) toolArgs);
        } catch (InvocationTargetException thrown) {
            throw thrown.getCause();
        } finally {
            System.out.flush();
        }
    }

    // The classes the tool needs to make a 512-bit pair and encrypt with it, loaded and run
    // once on a throwaway key: the press then finds them ready.
    private static void warmUpRsa() {
        try {
            KeyPairGenerator generator = KeyPairGenerator.getInstance("RSA");
            generator.initialize(512);
            java.security.KeyPair pair = generator.generateKeyPair();
            Cipher cipher = Cipher.getInstance("RSA");
            cipher.init(Cipher.ENCRYPT_MODE, pair.getPrivate());
            cipher.doFinal(new byte[] {1});
            KeyFactory.getInstance("RSA").translateKey(pair.getPublic());
        } catch (Exception ignored) {
            // Only a head start: the tool reports its own failures.
        }
    }

    // Null when standard input ends before a whole password has arrived.
    private static String readPassword(InputStream in) throws IOException {
        DataInputStream data = new DataInputStream(in);
        byte[] bytes;
        try {
            int length = data.readInt();
            if (length < 0 || length > MAX_PASSWORD_BYTES) {
                System.err.println("KestruneLauncher: bad password length " + length);
                System.exit(2);
            }
            bytes = new byte[length];
            data.readFully(bytes);
        } catch (EOFException closed) {
            return null;
        }
        try {
            return StandardCharsets.UTF_8.newDecoder()
                    .onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .decode(ByteBuffer.wrap(bytes))
                    .toString();
        } catch (CharacterCodingException notUtf8) {
            System.err.println("KestruneLauncher: the password is not UTF-8");
            System.exit(2);
            return null;
        }
    }

    // What the java launcher itself prints when it cannot load a main class.
    private static void failToLoad(String toolName, Throwable failure) throws Throwable {
        if (failure instanceof ClassNotFoundException) {
            System.err.println("Error: Could not find or load main class " + toolName);
            System.err.println("Caused by: " + failure);
        } else if (failure instanceof LinkageError && !(failure instanceof ExceptionInInitializerError)) {
            System.err.println("Error: LinkageError occurred while loading main class " + toolName);
            System.err.println("\t" + failure);
        } else {
            throw failure;
        }
        System.exit(1);
    }
}
