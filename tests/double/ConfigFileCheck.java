import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.Map;
import java.util.Properties;
import java.util.TreeMap;
import org.yaml.snakeyaml.LoaderOptions;
import org.yaml.snakeyaml.Yaml;

/**
 * Reads a configuration file from standard input with the parser its readers use, and prints
 * every setting on a line of its own, sorted by name: name and value, each as its UTF-8 bytes
 * written in lowercase hex, tab-separated, then a tab and the Java type the parser gave the value (String,
 * Boolean, Integer, ...; null for a null). Nested YAML maps give dotted names, and other
 * scalars than strings their text, as Spring Boot flattens and binds them.
 *
 *   properties   java.util.Properties.load(InputStream): ISO-8859-1 with \\uXXXX escapes, as
 *                DruidDataSourceFactory users load their file and as Spring Boot reads
 *                application.properties
 *   yaml         SnakeYAML, which Spring Boot reads application.yml with, duplicate keys refused
 *   xml-properties  java.util.Properties.loadFromXML(InputStream), as the pool's config filter
 *                reads a config.file whose name ends in .xml
 *
 * Exits non-zero when the file does not parse.
 */
public final class ConfigFileCheck {
    private ConfigFileCheck() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 1 || !(args[0].equals("properties") || args[0].equals("yaml")
                || args[0].equals("xml-properties"))) {
            System.err.print("usage: ConfigFileCheck properties|yaml|xml-properties < file\n");
            System.err.flush();
            System.exit(2);
        }
        Map<String, Object> settings = new TreeMap<>();
        InputStream in = System.in;
        if (!args[0].equals("yaml")) {
            Properties properties = new Properties();
            if (args[0].equals("properties"))
                properties.load(in);
            else
                properties.loadFromXML(in);
            for (String name : properties.stringPropertyNames()) {
                settings.put(name, properties.getProperty(name));
            }
        } else {
            LoaderOptions options = new LoaderOptions();
            options.setAllowDuplicateKeys(false);
            flatten("", new Yaml(options).load(in), settings);
        }

        StringBuilder text = new StringBuilder();
        for (Map.Entry<String, Object> setting : settings.entrySet()) {
            appendHex(text, setting.getKey());
            text.append('\t');
            appendHex(text, String.valueOf(setting.getValue()));
            Object value = setting.getValue();
            text.append('\t').append(value == null ? "null" : value.getClass().getSimpleName());
            text.append('\n');
        }
        // ASCII only, so the platform charset cannot change it.
        System.out.print(text);
        System.out.flush();
    }

    private static void appendHex(StringBuilder text, String value) {
        for (byte b : value.getBytes(StandardCharsets.UTF_8)) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16))
                    .append(Character.forDigit(b & 0xf, 16));
        }
    }

    private static void flatten(String prefix, Object node, Map<String, Object> settings) {
        if (node instanceof Map<?, ?> map) {
            for (Map.Entry<?, ?> entry : map.entrySet()) {
                String name = String.valueOf(entry.getKey());
                flatten(prefix.isEmpty() ? name : prefix + "." + name, entry.getValue(), settings);
            }
        } else {
            settings.put(prefix, node);
        }
    }
}
