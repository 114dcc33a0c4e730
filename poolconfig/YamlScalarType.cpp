#include "YamlScalarType.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// SnakeYAML 1.33's implicit resolvers (org.yaml.snakeyaml.resolver.Resolver), tried in its
// order: those registered for the scalar's first character, then those for any character.
const QRegularExpression& pattern(YamlScalarType type)
{
    static const auto make = [](const char* expression) {
        return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(expression)));
    };
    static const QRegularExpression boolean =
        make("yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF");
    static const QRegularExpression integer =
        make("[-+]?0b_*[0-1][0-1_]*|[-+]?0_*[0-7][0-7_]*|[-+]?(?:0|[1-9][0-9_]*)"
             "|[-+]?0x_*[0-9a-fA-F][0-9a-fA-F_]*|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+");
    static const QRegularExpression floating =
        make("[-+]?(?:[0-9][0-9_]*)\\.[0-9_]*(?:[eE][-+]?[0-9]+)?"
             "|[-+]?(?:[0-9][0-9_]*)(?:[eE][-+]?[0-9]+)"
             "|[-+]?\\.[0-9_]+(?:[eE][-+]?[0-9]+)?"
             "|[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\\.[0-9_]*"
             "|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN)");
    static const QRegularExpression merge = make("<<");
    static const QRegularExpression null = make("~|null|Null|NULL| |");
    static const QRegularExpression timestamp =
        make("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]"
             "|[0-9][0-9][0-9][0-9]-[0-9][0-9]?-[0-9][0-9]?(?:[Tt]|[ \\t]+)[0-9][0-9]?:[0-9][0-9]"
             ":[0-9][0-9](?:\\.[0-9]*)?(?:[ \\t]*(?:Z|[-+][0-9][0-9]?(?::[0-9][0-9])?))?");
    switch (type) {
    case YamlScalarType::Bool:
        return boolean;
    case YamlScalarType::Int:
        return integer;
    case YamlScalarType::Float:
        return floating;
    case YamlScalarType::Merge:
        return merge;
    case YamlScalarType::Timestamp:
        return timestamp;
    case YamlScalarType::Null:
    case YamlScalarType::Str:
        break;
    }
    return null;
}

bool matches(YamlScalarType type, QStringView value)
{
    return pattern(type).match(value).hasMatch();
}

// The resolvers SnakeYAML registers for a first character.
QList<YamlScalarType> resolversFor(QChar first)
{
    using enum YamlScalarType;
    switch (first.unicode()) {
    case u'y':
    case u'Y':
    case u't':
    case u'T':
    case u'f':
    case u'F':
    case u'o':
    case u'O':
        return {Bool};
    case u'n':
    case u'N':
        return {Bool, Null};
    case u'-':
    case u'+':
        return {Int, Float};
    case u'.':
        return {Float};
    case u'<':
        return {Merge};
    case u'~':
        return {Null};
    default:
        if (first >= u'0' && first <= u'9')
            return {Int, Float, Timestamp};
        return {};
    }
}

// The value of a sexagesimal number's digits ("1:30" is 90), as SnakeYAML reads them.
double sexagesimal(QStringView digits)
{
    double value = 0;
    for (const QStringView part : digits.split(u':'))
        value = value * 60 + part.toDouble();
    return value;
}

QString integerIdentity(QStringView written)
{
    QString digits = written.toString().remove(QLatin1Char('_'));
    QString sign;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        if (digits.startsWith(QLatin1Char('-')))
            sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    bool ok = false;
    qulonglong value = 0;
    if (digits == QLatin1String("0"))
        ok = true;
    else if (digits.startsWith(QLatin1String("0b")))
        value = digits.mid(2).toULongLong(&ok, 2);
    else if (digits.startsWith(QLatin1String("0x")))
        value = digits.mid(2).toULongLong(&ok, 16);
    else if (digits.startsWith(QLatin1Char('0')))
        value = digits.mid(1).toULongLong(&ok, 8);
    else if (digits.contains(QLatin1Char(':')))
        return QStringLiteral("int:") + sign + QString::number(sexagesimal(digits), 'f', 0);
    else
        value = digits.toULongLong(&ok, 10);
    if (!ok) // past 64 bits: a BigInteger, told apart by its digits
        return QStringLiteral("int:") + sign + digits;
    if (value == 0)
        sign.clear();
    return QStringLiteral("int:") + sign + QString::number(value);
}

QString floatIdentity(QStringView written)
{
    const QString text = written.toString().remove(QLatin1Char('_')).toLower();
    double value = 0;
    if (text.endsWith(QLatin1String(".nan")))
        return QStringLiteral("float:nan");
    if (text.endsWith(QLatin1String(".inf")))
        value = text.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
    else if (text.contains(QLatin1Char(':')))
        value = (text.startsWith(QLatin1Char('-')) ? -1 : 1) *
                sexagesimal(QStringView(text).mid(text.front().isDigit() ? 0 : 1));
    else
        value = text.toDouble();
    return QStringLiteral("float:") + QString::number(value, 'g', 17);
}

} // namespace

YamlScalarType resolvePlainScalar(QStringView value)
{
    if (!value.isEmpty()) {
        for (const YamlScalarType type : resolversFor(value.front())) {
            if (matches(type, value))
                return type;
        }
    }
    // Registered for any first character: null and the empty scalar.
    if (matches(YamlScalarType::Null, value))
        return YamlScalarType::Null;
    return YamlScalarType::Str;
}

QString yamlKeyIdentity(YamlScalarType type, QStringView value)
{
    switch (type) {
    case YamlScalarType::Str:
        return QStringLiteral("str:") + value.toString();
    case YamlScalarType::Bool:
        return QStringLiteral("bool:") + (QStringLiteral("yYtToO").contains(value.front()) &&
                                                  value.compare(u"off", Qt::CaseInsensitive) != 0
                                              ? QStringLiteral("true")
                                              : QStringLiteral("false"));
    case YamlScalarType::Int:
        return integerIdentity(value);
    case YamlScalarType::Float:
        return floatIdentity(value);
    case YamlScalarType::Null:
        return QStringLiteral("null");
    case YamlScalarType::Timestamp:
        return QStringLiteral("timestamp:") + value.toString();
    case YamlScalarType::Merge:
        return QStringLiteral("merge");
    }
    return {};
}
