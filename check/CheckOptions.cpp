/*
 * Turns the argument list into a CommandLine that holds either a text to show (help, version or a
 * usage error) or the options for a check. Parsing comes first, then help, version, the paths, and
 * last the values read from the environment or a key file. Each step can end the work, so nothing
 * outside the arguments is read until the arguments themselves have passed. Problems travel back
 * as text in the result; nothing here prints or exits.
 */
#include "CheckOptions.h"

#include "KeyFileRead.h"

#include <QCommandLineParser>

namespace {

// Written by hand, since the options below carry no descriptions for Qt to build a help text from.
// An option added to OptionNames has to be added here too.
QString helpText()
{
    return QStringLiteral(
        "用法：kestrune-check [选项] 路径...\n"
        "\n"
        "检查 Druid 连接池的配置：连接池能不能解密其中的密码，以及让它解不开或白白加密的"
        "常见错误。\n"
        "路径是文件时，不论文件名都检查；是文件夹时，逐层查找其中的 application*.properties、"
        "application*.yml / .yaml，设置了 filters 或 connectionProperties 的 .properties，"
        "以及含 DruidDataSource 的 Spring XML 或 Tomcat <Resource> 的 .xml，跳过 .git、"
        "target、build、node_modules、.idea，不跟随符号链接走出这个文件夹。\n"
        "\n"
        "选项：\n"
        "  --expect-password-from-env 变量名\n"
        "                  把解密出的密码与这个环境变量的值比较（密码不从命令行传入）\n"
        "  --key-from-env 变量名\n"
        "                  另给的公钥，取自这个环境变量：配置里看不到的公钥\n"
        "  --key-file 文件 另给的公钥，取自这个文件（不超过 64 KiB）\n"
        "  --json          输出一份 JSON，而不是逐行的结果\n"
        "  -q, --quiet     不列出提示（note）\n"
        "  --version       显示版本\n"
        "  -h, --help      显示本帮助\n"
        "\n"
        "每条结果一行：文件:行号: error|warning|note: 说明 [代码]，最后一行是汇总。\n"
        "解密出的密码和私钥从不输出。\n"
        "\n"
        "退出状态：0 没有错误；1 有错误；2 用法有误，或有文件读不了。\n");
}

CommandLine usageError(const QString& problem)
{
    // Starts from a fresh CommandLine, so options already filled in by the caller don't reach the
    // result.
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.text = problem + QStringLiteral("\n用 kestrune-check --help 查看用法。\n");
    return line;
}

// The options the program takes.
struct OptionNames
{
    // The third argument, a value name, is what makes an option take a value. Those without one,
    // such as json, are plain flags.
    QCommandLineOption expected{
        QStringLiteral("expect-password-from-env"), {}, QStringLiteral("name")};
    QCommandLineOption keyFromEnv{QStringLiteral("key-from-env"), {}, QStringLiteral("name")};
    QCommandLineOption keyFile{QStringLiteral("key-file"), {}, QStringLiteral("path")};
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption quiet{QStringList{QStringLiteral("q"), QStringLiteral("quiet")}};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
};

// The expected password and the key given apart, taken from the environment or the key file
// into *options. Empty when all is well, else what is wrong, for the user.
QString takeValuesGivenApart(const QCommandLineParser& parser, const OptionNames& option,
                             const QProcessEnvironment& environment, CheckOptions* options)
{
    // An empty value would compare with nothing: a variable set empty is taken as missing.
    const auto fromEnvironment = [&environment](const QString& name) -> std::optional<QString> {
        const QString value = environment.value(name);
        if (name.isEmpty() || value.isEmpty())
            return std::nullopt;
        return value;
    };
    if (parser.isSet(option.expected)) {
        const QString name = parser.value(option.expected);
        const std::optional<QString> value = fromEnvironment(name);
        // The message names the variable and leaves out its value.
        if (!value)
            return QStringLiteral("环境变量 %1 没有设置，或是空的：预期密码从它读取").arg(name);
        options->expectedPassword = *value;
    }
    // Both options write keyApart, so without this check the file would silently replace the key
    // from the environment.
    if (parser.isSet(option.keyFromEnv) && parser.isSet(option.keyFile))
        return QStringLiteral("--key-from-env 和 --key-file 只能给一个");
    if (parser.isSet(option.keyFromEnv)) {
        const QString name = parser.value(option.keyFromEnv);
        const std::optional<QString> value = fromEnvironment(name);
        if (!value)
            return QStringLiteral("环境变量 %1 没有设置，或是空的：公钥从它读取").arg(name);
        // Spaces and line ends around the key are dropped here, while the expected password above
        // is kept exactly as set, because a space may belong to it.
        options->keyApart = value->trimmed();
    }
    if (parser.isSet(option.keyFile)) {
        QString error;
        const std::optional<QString> key = readKeyFile(parser.value(option.keyFile), &error);
        // One arg() call with both strings fills them in a single pass, so a "%2" inside the path
        // stays as it is. Two chained calls would replace it with the error.
        if (!key)
            return QStringLiteral("公钥文件 %1 读不了：%2")
                .arg(parser.value(option.keyFile), error);
        options->keyApart = *key;
    }
    return {};
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QCommandLineParser parser;
    const OptionNames option;
    parser.addOptions({option.expected, option.keyFromEnv, option.keyFile, option.json,
                       option.quiet, option.version, option.help});

    // parse(), not process(): process() prints in English and exits with 1.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name = unknown.first();
            return usageError(QStringLiteral("未知选项：") +
                              (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                              name);
        }
        // Otherwise the last argument is an option that takes a value and has none.
        return usageError(QStringLiteral("选项 %1 后面缺少值").arg(arguments.last()));
    }
    CommandLine line;
    // Tested before the paths are required, so --help works alone. It wins over --version, but an
    // unknown option has already ended in a usage error.
    if (parser.isSet(option.help)) {
        line.action = CommandLine::Action::Help;
        line.text = helpText();
        return line;
    }
    if (parser.isSet(option.version)) {
        line.action = CommandLine::Action::Version;
        // The literals are joined at compile time, so KESTRUNE_VERSION must be a string literal.
        line.text = QStringLiteral("kestrune-check " KESTRUNE_VERSION "\n");
        return line;
    }

    // A reference into the result: what is filled in through it is returned with line.
    CheckOptions& options = line.options;
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty())
        return usageError(QStringLiteral("缺少要检查的文件或文件夹"));
    options.json = parser.isSet(option.json);
    options.quiet = parser.isSet(option.quiet);
    if (const QString problem = takeValuesGivenApart(parser, option, environment, &options);
        !problem.isEmpty())
        return usageError(problem);
    line.action = CommandLine::Action::Check;
    return line;
}
