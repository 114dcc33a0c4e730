import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.Base64;
import java.util.HashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import org.springframework.boot.env.OriginTrackedMapPropertySource;
import org.springframework.boot.env.YamlPropertySourceLoader;
import org.springframework.boot.origin.Origin;
import org.springframework.boot.origin.OriginTrackedValue;
import org.springframework.boot.origin.TextResourceOrigin;
import org.springframework.core.env.PropertySource;
import org.springframework.core.io.ByteArrayResource;
import org.yaml.snakeyaml.LoaderOptions;
import org.yaml.snakeyaml.Yaml;
import org.yaml.snakeyaml.events.Event;
import org.yaml.snakeyaml.events.ScalarEvent;
import org.yaml.snakeyaml.nodes.NodeId;
import org.yaml.snakeyaml.nodes.Tag;
import org.yaml.snakeyaml.resolver.Resolver;
import org.yaml.snakeyaml.reader.UnicodeReader;

/**
 * Reads YAML texts exactly as a Spring Boot application reads its application.yml: Spring Boot's
 * own YamlPropertySourceLoader over the text's bytes, with the SnakeYAML that Spring Boot version
 * runs with (the class path decides which: it is built once against Spring Boot 2.7 and once
 * against 3.x). Each text gives, on standard output, lines of tab-separated fields, every text
 * field written as its UTF-8 bytes in lowercase hex so that no charset can change it (a lone
 * surrogate as U+FFFD):
 *
 *   document                        a property source begins: one per YAML document Spring
 *                                   keeps, in the text's order; in the application's environment
 *                                   a later document's setting wins over an earlier one's
 *   setting KEY VALUE TYPE          one flattened setting, in the property source's order: the
 *                                   value's toString() (OriginTrackedValue unwrapped) and its
 *                                   Java type's simple name (String, Boolean, Integer, ...), or
 *                                   "null" for a YAML null, which Spring hands on as ""
 *   read                            the text was read
 *   refused CLASS MESSAGE           Spring Boot threw CLASS with MESSAGE: an application with
 *                                   this file does not start
 *   timeout                         the read did not end within the time given (last line)
 *
 * and on standard error "ms INDEX MILLISECONDS", the time the load of text INDEX took (Spring's
 * classes are loaded before the first, so it is the read's own time).
 *
 * Without arguments it reads one text from standard input and exits 0 when Spring read it and 3
 * when Spring refused it. With --stream it reads any number of texts from standard input, each
 * as its length in bytes in decimal, a newline and the bytes, and answers each in turn, ending
 * with read or refused; it exits 0. --timeout SECONDS bounds each load (default 60): past it the
 * line timeout is printed and the program ends at once with exit code 4, as a load that does not
 * end cannot be stopped.
 */
public final class SpringYamlRead {
    private static final int REFUSED = 3;
    private static final int TIMED_OUT = 4;

    private SpringYamlRead() {}

    public static void main(String[] args) throws Exception {
        boolean stream = false;
        long timeoutSeconds = 60;
        for (int i = 0; i < args.length; ++i) {
            if (args[i].equals("--stream")) {
                stream = true;
            } else if (args[i].equals("--timeout") && i + 1 < args.length) {
                timeoutSeconds = Long.parseLong(args[++i]);
            } else {
                System.err.print("usage: SpringYamlRead [--stream] [--timeout SECONDS] < texts\n");
                System.exit(2);
            }
        }
        PrintStream out = new PrintStream(System.out, false, StandardCharsets.US_ASCII);
        // Loads run on a thread of the default stack size, as an application's main thread.
        ExecutorService loader = Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "yaml-load");
            thread.setDaemon(true);
            return thread;
        });
        // Once untimed, so that the times are the reads' and not the loading of Spring's classes.
        loader.submit(() -> new YamlPropertySourceLoader().load("warm-up.yml",
                new ByteArrayResource("warm: up\n".getBytes(StandardCharsets.UTF_8)))).get();
        if (!stream) {
            boolean read = answer(System.in.readAllBytes(), 0, timeoutSeconds, loader, out);
            out.flush();
            System.exit(read ? 0 : REFUSED);
        }
        DataInputStream in = new DataInputStream(System.in);
        for (int index = 0;; ++index) {
            byte[] text = nextText(in);
            if (text == null)
                break;
            answer(text, index, timeoutSeconds, loader, out);
            out.flush();
        }
        out.flush();
        System.exit(0);
    }

    private static byte[] nextText(DataInputStream in) throws IOException {
        StringBuilder length = new StringBuilder();
        for (int c = in.read(); c != '\n'; c = in.read()) {
            if (c < 0) {
                if (length.length() == 0)
                    return null;
                throw new EOFException("a text's length without its newline");
            }
            length.append((char) c);
        }
        byte[] text = new byte[Integer.parseInt(length.toString().trim())];
        in.readFully(text);
        return text;
    }

    // Prints the answer for one text; true when Spring read it.
    private static boolean answer(byte[] text, int index, long timeoutSeconds,
                                  ExecutorService loader, PrintStream out) throws Exception {
        StringBuilder lines = new StringBuilder();
        long start = System.nanoTime();
        Future<List<PropertySource<?>>> load = loader.submit(
                () -> new YamlPropertySourceLoader().load("application.yml",
                        new ByteArrayResource(text)));
        List<PropertySource<?>> sources;
        try {
            sources = load.get(timeoutSeconds, TimeUnit.SECONDS);
        } catch (TimeoutException e) {
            System.err.printf("ms\t%d\t%d%n", index, (System.nanoTime() - start) / 1_000_000);
            out.print("timeout\n");
            out.flush();
            System.err.flush();
            Runtime.getRuntime().halt(TIMED_OUT);
            return false;
        } catch (ExecutionException e) {
            System.err.printf("ms\t%d\t%d%n", index, (System.nanoTime() - start) / 1_000_000);
            Throwable refusal = e.getCause();
            lines.append("refused\t");
            appendHex(lines, refusal.getClass().getName());
            lines.append('\t');
            appendHex(lines, String.valueOf(refusal.getMessage()));
            lines.append('\n');
            out.print(lines);
            return false;
        }
        System.err.printf("ms\t%d\t%d%n", index, (System.nanoTime() - start) / 1_000_000);
        Set<Long> nulls = nullScalars(text);
        for (PropertySource<?> source : sources) {
            lines.append("document\n");
            Map<?, ?> settings = ((OriginTrackedMapPropertySource) source).getSource();
            for (Map.Entry<?, ?> setting : settings.entrySet()) {
                Object value = setting.getValue();
                boolean yamlNull = false;
                if (value instanceof OriginTrackedValue tracked) {
                    yamlNull = isAt(tracked.getOrigin(), nulls);
                    value = tracked.getValue();
                }
                lines.append("setting\t");
                appendHex(lines, String.valueOf(setting.getKey()));
                lines.append('\t');
                appendHex(lines, shown(value));
                String type = yamlNull || value == null ? "null" : value.getClass().getSimpleName();
                lines.append('\t').append(type);
                lines.append('\n');
            }
        }
        lines.append("read\n");
        out.print(lines);
        return true;
    }

    private static String shown(Object value) {
        if (value instanceof byte[] bytes)
            return Base64.getEncoder().encodeToString(bytes);
        return String.valueOf(value);
    }

    // Spring replaces a YAML null by "" before anyone sees it; the scalar at the value's origin
    // tells the two apart. Origins are a node's line and column, 0-based, as SnakeYAML marks it.
    private static boolean isAt(Origin origin, Set<Long> nulls) {
        if (!(origin instanceof TextResourceOrigin textOrigin) || textOrigin.getLocation() == null)
            return false;
        return nulls.contains(position(textOrigin.getLocation().getLine(),
                                       textOrigin.getLocation().getColumn()));
    }

    private static long position(int line, int column) {
        return ((long) line << 32) | (column & 0xffffffffL);
    }

    // The positions of the scalars SnakeYAML resolves to null: implicitly (~, null, empty) or
    // tagged !!null. Only called on a text Spring read, so the same parser reads it again.
    // SnakeYAML builds a !!bool it cannot read (!!bool maybe) as null, not as an error.
    private static final Set<String> BOOL_WORDS = Set.of("yes", "no", "true", "false", "on", "off");

    private static Set<Long> nullScalars(byte[] text) throws IOException {
        LoaderOptions options = new LoaderOptions();
        options.setCodePointLimit(Integer.MAX_VALUE);
        Resolver resolver = new Resolver();
        Set<Long> nulls = new HashSet<>();
        try (UnicodeReader reader = new UnicodeReader(new ByteArrayInputStream(text))) {
            for (Event event : new Yaml(options).parse(reader)) {
                if (!(event instanceof ScalarEvent scalar))
                    continue;
                String tag = scalar.getTag();
                boolean isNull = tag == null || tag.equals("!")
                        ? resolver.resolve(NodeId.scalar, scalar.getValue(),
                                           scalar.getImplicit().canOmitTagInPlainScalar())
                                  .equals(Tag.NULL)
                        : tag.equals(Tag.NULL.getValue())
                                  || (tag.equals(Tag.BOOL.getValue())
                                      && !BOOL_WORDS.contains(
                                              scalar.getValue().toLowerCase(Locale.ROOT)));
                if (isNull)
                    nulls.add(position(scalar.getStartMark().getLine(),
                                       scalar.getStartMark().getColumn()));
            }
        }
        return nulls;
    }

    // A lone surrogate (SnakeYAML reads an escaped high surrogate alone as one) has no UTF-8 form:
    // it is written as U+FFFD, as a decoder of the bytes would show it.
    private static void appendHex(StringBuilder text, String value) {
        ByteBuffer bytes;
        try {
            bytes = StandardCharsets.UTF_8.newEncoder()
                    .onMalformedInput(CodingErrorAction.REPLACE)
                    .onUnmappableCharacter(CodingErrorAction.REPLACE)
                    .replaceWith(new byte[] {(byte) 0xef, (byte) 0xbf, (byte) 0xbd})
                    .encode(CharBuffer.wrap(value));
        } catch (CharacterCodingException e) {
            throw new IllegalStateException(e);
        }
        while (bytes.hasRemaining()) {
            byte b = bytes.get();
            text.append(Character.forDigit((b >> 4) & 0xf, 16))
                    .append(Character.forDigit(b & 0xf, 16));
        }
    }
}
