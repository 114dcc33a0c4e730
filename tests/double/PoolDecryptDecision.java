import com.alibaba.druid.filter.Filter;
import com.alibaba.druid.filter.config.ConfigFilter;
import com.alibaba.druid.pool.DruidDataSource;
import com.alibaba.druid.pool.DruidDataSourceFactory;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.TreeMap;

import javax.naming.Reference;
import javax.naming.StringRefAddr;
import javax.xml.parsers.DocumentBuilderFactory;

import org.springframework.beans.factory.support.AbstractBeanDefinition;
import org.springframework.beans.factory.support.DefaultListableBeanFactory;
import org.springframework.beans.factory.xml.XmlBeanDefinitionReader;
import org.springframework.boot.SpringBootVersion;
import org.springframework.boot.context.properties.bind.Bindable;
import org.springframework.boot.context.properties.bind.Binder;
import org.springframework.boot.context.properties.bind.PropertySourcesPlaceholdersResolver;
import org.springframework.boot.context.properties.source.ConfigurationPropertySources;
import org.springframework.boot.env.PropertiesPropertySourceLoader;
import org.springframework.boot.env.PropertySourceLoader;
import org.springframework.boot.env.YamlPropertySourceLoader;
import org.springframework.context.annotation.AnnotationConfigApplicationContext;
import org.springframework.core.env.PropertySource;
import org.springframework.core.env.StandardEnvironment;
import org.springframework.core.io.ByteArrayResource;
import org.w3c.dom.Element;
import org.w3c.dom.NamedNodeMap;
import org.w3c.dom.NodeList;

/**
 * What the real pool decides about decryption for a configuration, set up the way each kind of
 * application sets the pool up from it:
 *
 *   boot-properties, boot-yaml  Spring Boot loads the text with its own loader and binds
 *                               spring.datasource.druid onto the starter's data source class,
 *                               as the starter's @ConfigurationProperties does; the starter's
 *                               filter configuration runs in a Spring context of that text;
 *                               ${...} in its values are filled from the JVM's system
 *                               properties and environment variables, as in the environment
 *                               SpringApplication makes (what is bound is still the text's)
 *   druid-properties            Properties.load, then DruidDataSourceFactory.createDataSource
 *   spring-xml                  Spring's XmlBeanDefinitionReader makes the DruidDataSource beans
 *                               (their init methods dropped, so no connection is tried)
 *   tomcat                      each <Resource> handed to DruidDataSourceFactory as Tomcat hands
 *                               it: a Reference of its attributes as text
 *
 * Arguments: a format and a configuration's file, as many pairs as there are configurations, so
 * that one JVM judges them all; -Dname=value arguments before a pair set system properties for
 * that configuration alone, as java -D options would (the config filter reads druid.config.*).
 * For each, between case=<file> and end, of its first data source:
 *   spring-boot=<version>        with the two Spring Boot formats
 *   entry=<key>\t<class>\t<value> each of the pool's connection properties, by key
 *   seen=<text>                  what getProperty("config.decrypt") gives, or (null)
 *   decrypt=true|false           ConfigFilter.isDecrypt, the pool's own decision
 *   filter=on|off                whether the pool has a config filter
 *   password=<hex>               the password the pool logs in with after its config filters
 *                                ran (UTF-8 in hex), or failed:<why> when they throw
 *   error=<why>                  instead of the rest, when the configuration cannot be set up
 */
public final class PoolDecryptDecision {
    private PoolDecryptDecision() {}

    public static void main(String[] arguments) throws Exception {
        if (arguments.length == 0) {
            System.err.println("usage: PoolDecryptDecision [-Dname=value]... <format> <file> ...");
            System.exit(2);
        }
        final List<String> set = new ArrayList<>();
        for (int i = 0; i < arguments.length; i += 2) {
            while (i < arguments.length && arguments[i].startsWith("-D")) {
                final String[] property = arguments[i].substring(2).split("=", 2);
                System.setProperty(property[0], property.length > 1 ? property[1] : "");
                set.add(property[0]);
                ++i;
            }
            if (i + 1 >= arguments.length) {
                System.err.println("usage: PoolDecryptDecision [-Dname=value]... <format> <file> ...");
                System.exit(2);
            }
            System.out.println("case=" + arguments[i + 1]);
            try {
                judge(arguments[i], arguments[i + 1]);
            } finally {
                for (String name : set)
                    System.clearProperty(name);
                set.clear();
            }
        }
    }

    static void judge(String format, String file) throws Exception {
        final DruidDataSource dataSource;
        try {
            dataSource = dataSource(format, Files.readAllBytes(Path.of(file)));
        } catch (Exception e) {
            Throwable cause = e;
            while (cause.getCause() != null)
                cause = cause.getCause();
            System.out.println("error=" + e + " / " + cause);
            System.out.println("end");
            return;
        }
        report(dataSource);
        System.out.println("end");
    }

    static DruidDataSource dataSource(String format, byte[] text) throws Exception {
        switch (format) {
        case "boot-properties":
            return springBoot(new PropertiesPropertySourceLoader(), "application.properties", text);
        case "boot-yaml":
            return springBoot(new YamlPropertySourceLoader(), "application.yml", text);
        case "druid-properties": {
            final Properties properties = new Properties();
            properties.load(new java.io.ByteArrayInputStream(text));
            return (DruidDataSource) DruidDataSourceFactory.createDataSource(properties);
        }
        case "spring-xml":
            return springXml(text);
        case "tomcat":
            return tomcat(text);
        default:
            throw new IllegalArgumentException("unknown format " + format);
        }
    }

    static DruidDataSource springBoot(PropertySourceLoader loader, String name, byte[] text)
            throws Exception {
        System.out.println("spring-boot=" + SpringBootVersion.getVersion());
        final List<PropertySource<?>> sources = loader.load(name, new ByteArrayResource(text, name));
        // SpringApplication's environment: system properties, then environment variables, then
        // the application's file. Placeholders are filled from all of them, while only the
        // file's own settings are bound, so that the JVM's environment adds no settings.
        final StandardEnvironment environment = new StandardEnvironment();
        for (PropertySource<?> source : sources)
            environment.getPropertySources().addLast(source);
        final Binder binder = new Binder(ConfigurationPropertySources.from(sources),
                new PropertySourcesPlaceholdersResolver(environment));
        final String starter = starterPackage();
        final DruidDataSource dataSource = (DruidDataSource) Class
                .forName(starter + ".DruidDataSourceWrapper").getDeclaredConstructor().newInstance();
        binder.bind("spring.datasource.druid", Bindable.ofInstance(dataSource));
        // The wrapper's afterPropertiesSet: spring.datasource.password when the pool has none.
        if (dataSource.getPassword() == null)
            binder.bind("spring.datasource.password", String.class).ifBound(dataSource::setPassword);

        // The filters the starter makes from spring.datasource.druid.filter.*.enabled, under the
        // starter's own conditions, handed to the data source as Spring hands them.
        try (AnnotationConfigApplicationContext context = new AnnotationConfigApplicationContext()) {
            for (PropertySource<?> source : sources)
                context.getEnvironment().getPropertySources().addLast(source);
            context.register(Class.forName(starter + ".stat.DruidFilterConfiguration"));
            context.refresh();
            final List<Filter> filters = new ArrayList<>(context.getBeansOfType(Filter.class).values());
            dataSource.getClass().getMethod("autoAddFilters", List.class).invoke(dataSource, filters);
        }
        return dataSource;
    }

    // The starter for Boot 3 has a package of its own.
    static String starterPackage() throws ClassNotFoundException {
        for (String name : new String[] {"com.alibaba.druid.spring.boot3.autoconfigure",
                                         "com.alibaba.druid.spring.boot.autoconfigure"}) {
            try {
                Class.forName(name + ".DruidDataSourceWrapper");
                return name;
            } catch (ClassNotFoundException e) {
                // the other starter
            }
        }
        throw new ClassNotFoundException("no DruidDataSourceWrapper on the class path");
    }

    static DruidDataSource springXml(byte[] text) {
        final DefaultListableBeanFactory beans = new DefaultListableBeanFactory();
        final XmlBeanDefinitionReader reader = new XmlBeanDefinitionReader(beans);
        reader.setValidationMode(XmlBeanDefinitionReader.VALIDATION_NONE);
        reader.loadBeanDefinitions(new ByteArrayResource(text, "applicationContext.xml"));
        for (String name : beans.getBeanDefinitionNames()) {
            final AbstractBeanDefinition definition =
                    (AbstractBeanDefinition) beans.getBeanDefinition(name);
            definition.setInitMethodName(null);
            definition.setDestroyMethodName(null);
        }
        final Map<String, DruidDataSource> found = beans.getBeansOfType(DruidDataSource.class);
        if (found.isEmpty())
            throw new IllegalArgumentException("no DruidDataSource bean");
        return found.values().iterator().next();
    }

    static DruidDataSource tomcat(byte[] text) throws Exception {
        final DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        final NodeList resources = factory.newDocumentBuilder()
                .parse(new java.io.ByteArrayInputStream(text))
                .getElementsByTagName("Resource");
        if (resources.getLength() == 0)
            throw new IllegalArgumentException("no <Resource>");
        final Element resource = (Element) resources.item(0);
        final Reference reference = new Reference(resource.getAttribute("type"));
        final NamedNodeMap attributes = resource.getAttributes();
        for (int i = 0; i < attributes.getLength(); ++i) {
            reference.add(new StringRefAddr(
                    attributes.item(i).getNodeName(), attributes.item(i).getNodeValue()));
        }
        final Object made =
                new DruidDataSourceFactory().getObjectInstance(reference, null, null, null);
        if (!(made instanceof DruidDataSource))
            throw new IllegalArgumentException("the factory made no DruidDataSource");
        return (DruidDataSource) made;
    }

    static void report(DruidDataSource dataSource) {
        final Properties connection = dataSource.getConnectProperties();
        final Map<String, String> entries = new TreeMap<>();
        for (Map.Entry<Object, Object> entry : connection.entrySet()) {
            final Object value = entry.getValue();
            entries.put(String.valueOf(entry.getKey()),
                    (value == null ? "null" : value.getClass().getSimpleName()) + "\t" + value);
        }
        for (Map.Entry<String, String> entry : entries.entrySet())
            System.out.println("entry=" + entry.getKey() + "\t" + entry.getValue());
        final String seen = connection.getProperty(ConfigFilter.CONFIG_DECRYPT);
        System.out.println("seen=" + (seen == null ? "(null)" : seen));
        System.out.println("decrypt=" + new ConfigFilter().isDecrypt(connection, null));

        final List<ConfigFilter> configFilters = new ArrayList<>();
        for (Filter filter : dataSource.getProxyFilters()) {
            if (filter instanceof ConfigFilter)
                configFilters.add((ConfigFilter) filter);
        }
        System.out.println("filter=" + (configFilters.isEmpty() ? "off" : "on"));
        try {
            // What DruidDataSource.init does with its filters before it connects.
            for (ConfigFilter filter : configFilters)
                filter.init(dataSource);
            final String password = dataSource.getPassword();
            System.out.println("password=" + (password == null ? "(null)"
                    : HexFormat.of().formatHex(password.getBytes(StandardCharsets.UTF_8))));
        } catch (RuntimeException e) {
            System.out.println("password=failed:" + e.getMessage());
        }
    }
}
