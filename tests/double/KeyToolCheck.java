import java.security.KeyFactory;
import java.security.PrivateKey;
import java.security.PublicKey;
import java.security.interfaces.RSAPrivateCrtKey;
import java.security.interfaces.RSAPublicKey;
import java.security.spec.PKCS8EncodedKeySpec;
import java.security.spec.X509EncodedKeySpec;
import java.util.Arrays;
import java.util.Base64;
import javax.crypto.Cipher;

/**
 * Decrypts an encrypted password with its public key, the way the pool does when it reads its
 * configuration, and prints the password's UTF-8 bytes as lowercase hex on one line.
 *
 * Given the private key as well, it also checks that the private key is the public key's
 * partner, by encrypting the password again with it and decrypting with the public key.
 *
 * Tests use it to show that the values Kestrune captured are whole and belong together: a
 * clipped or mismatched value fails to decode, decrypt or match, and the exit code is non-zero.
 */
public final class KeyToolCheck {
    private KeyToolCheck() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 2 && args.length != 3) {
            System.err.print("usage: KeyToolCheck <publicKeyBase64> <encryptedPasswordBase64>"
                    + " [<privateKeyBase64>]\n");
            System.err.flush();
            System.exit(2);
        }
        Base64.Decoder base64 = Base64.getDecoder();
        KeyFactory keys = KeyFactory.getInstance("RSA");
        PublicKey publicKey = keys.generatePublic(new X509EncodedKeySpec(base64.decode(args[0])));
        byte[] password = decrypt(publicKey, base64.decode(args[1]));

        if (args.length == 3) {
            PrivateKey privateKey =
                    keys.generatePrivate(new PKCS8EncodedKeySpec(base64.decode(args[2])));
            if (!matches(privateKey, publicKey, password)) {
                System.err.print("private key does not belong to the public key\n");
                System.err.flush();
                System.exit(1);
            }
        }

        StringBuilder text = new StringBuilder(password.length * 2 + 1);
        for (byte b : password) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        }
        text.append('\n');
        // ASCII only, so the platform charset cannot change it.
        System.out.print(text);
        System.out.flush();
    }

    private static byte[] decrypt(PublicKey key, byte[] encrypted) throws Exception {
        Cipher cipher = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        cipher.init(Cipher.DECRYPT_MODE, key);
        return cipher.doFinal(encrypted);
    }

    private static boolean matches(PrivateKey privateKey, PublicKey publicKey, byte[] sample)
            throws Exception {
        if (privateKey instanceof RSAPrivateCrtKey crt && publicKey instanceof RSAPublicKey rsa) {
            if (!crt.getModulus().equals(rsa.getModulus())
                    || !crt.getPublicExponent().equals(rsa.getPublicExponent())) {
                return false;
            }
        }
        Cipher cipher = Cipher.getInstance("RSA/ECB/PKCS1Padding");
        cipher.init(Cipher.ENCRYPT_MODE, privateKey);
        try {
            return Arrays.equals(decrypt(publicKey, cipher.doFinal(sample)), sample);
        } catch (javax.crypto.BadPaddingException e) {
            return false;
        }
    }
}
