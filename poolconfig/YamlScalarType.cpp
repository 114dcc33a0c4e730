/*
 * Decides which Java type SnakeYAML gives a YAML scalar and works out its value, so that keys can
 * be compared and printed as Java does it. yamlTag sorts the tag, constructedScalarType turns it
 * into a type, going by the text's form where the tag leaves that open, and yamlScalarIdentity and
 * javaScalarText then take that type with the same text. The value is not kept between these
 * calls: integerValue and floatValue read the text anew each time. An empty optional stands for a
 * text that SnakeYAML throws on.
 */
#include "YamlScalarType.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QRegularExpression anchored(const char* expression)
{
    // The whole text has to match, alternatives included: without the anchors, "yesterday" would
    // pass as a boolean by its first three letters.
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(expression)));
}

// SnakeYAML 1.33's implicit resolvers (org.yaml.snakeyaml.resolver.Resolver), tried in its
// order: those registered for the scalar's first character, then those for any character.
const QRegularExpression& pattern(YamlScalarType type)
{
    static const QRegularExpression boolean =
        anchored("yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF");
    // Binary, octal, decimal, hexadecimal and base sixty in turn. "010" is octal, while "08" fits
    // none of them, nor a float, and stays text.
    static const QRegularExpression integer =
        anchored("[-+]?0b_*[0-1][0-1_]*|[-+]?0_*[0-7][0-7_]*|[-+]?(?:0|[1-9][0-9_]*)"
                 "|[-+]?0x_*[0-9a-fA-F][0-9a-fA-F_]*|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+");
    static const QRegularExpression floating =
        anchored("[-+]?(?:[0-9][0-9_]*)\\.[0-9_]*(?:[eE][-+]?[0-9]+)?"
                 "|[-+]?(?:[0-9][0-9_]*)(?:[eE][-+]?[0-9]+)"
                 "|[-+]?\\.[0-9_]+(?:[eE][-+]?[0-9]+)?"
                 "|[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\\.[0-9_]*"
                 "|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN)");
    static const QRegularExpression merge = anchored("<<");
    // The last two alternatives are a single space and the empty text.
    static const QRegularExpression null = anchored("~|null|Null|NULL| |");
    switch (type) {
    case YamlScalarType::Bool:
        return boolean;
    case YamlScalarType::Int:
        return integer;
    case YamlScalarType::Float:
        return floating;
    case YamlScalarType::Merge:
        return merge;
    default:
        break;
    }
    // Types without a pattern of their own land here as well, so a new resolver type needs its own
    // case above.
    return null;
}

bool matches(YamlScalarType type, QStringView value)
{
    return pattern(type).match(value).hasMatch();
}

// The resolvers SnakeYAML registers for a first character (its date rule left out).
QList<YamlScalarType> resolversFor(QChar first)
{
    using enum YamlScalarType;
    // The order within a list is the order of the tests, and the first match wins. A character
    // without a list goes straight to the null test in resolvePlainScalar.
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
            return {Int, Float};
        return {};
    }
}

// Java's String.split(":"): trailing empty parts dropped.
QList<QStringView> javaSplit(QStringView text)
{
    // The parts are views into the text, which must outlive them. Empty parts at the front or in
    // the middle stay, so "1::2" keeps its gap and the number readers refuse it.
    QList<QStringView> parts = text.split(u':');
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The value of digits in a radix, as Integer.valueOf, Long.valueOf and then new BigInteger
// read them: an optional sign and at least one digit. Written in decimal.
std::optional<QString> javaInteger(QStringView number, int radix)
{
    bool negative = false;
    if (!number.isEmpty() && (number.front() == u'-' || number.front() == u'+')) {
        negative = number.front() == u'-';
        number = number.mid(1);
    }
    // A sign alone is no number. A second sign is refused in the loop, being no digit.
    if (number.isEmpty())
        return std::nullopt;
    // Limbs instead of a machine integer, as BigInteger has no upper bound; base 10^9 makes the
    // decimal text at the end a matter of joining.
    std::vector<std::uint32_t> limbs{0}; // base 10^9, least significant first
    for (const QChar c : number) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        // Multiplies the number so far by the radix and adds the digit: "ff" in radix 16 goes from
        // 15 to 15 * 16 + 15 = 255. A limb times the radix fits easily in 64 bits.
        std::uint64_t carry = std::uint64_t(digit);
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t value = std::uint64_t(limb) * std::uint64_t(radix) + carry;
            limb = std::uint32_t(value % 1'000'000'000);
            carry = value / 1'000'000'000;
        }
        // Only a carry that is not zero adds a limb, so leading zeros in the input leave no empty
        // limb on top.
        if (carry)
            limbs.push_back(std::uint32_t(carry));
    }
    // The top limb is written as it is and each lower one padded to nine digits: limbs 5 and 1
    // give "1" and "000000005", so 1000000005.
    QString text = QString::number(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it)
        text += QStringLiteral("%1").arg(*it, 9, 10, QLatin1Char('0'));
    // Java's integers have no negative zero, so "-0" comes out as "0".
    if (negative && text != QLatin1String("0"))
        text.prepend(u'-');
    return text;
}

// SnakeYAML's ConstructYamlInt: the integer's value in decimal, or nothing where it throws.
std::optional<QString> integerValue(QStringView written)
{
    QString value = written.toString().remove(u'_');
    if (value.isEmpty())
        return std::nullopt;
    bool negative = false;
    // The sign is taken off so that the prefixes can be seen, then put back for javaInteger:
    // "-0x1F" is read as "-1F" in radix 16, giving -31.
    if (value.front() == u'-' || value.front() == u'+') {
        negative = value.front() == u'-';
        value.remove(0, 1);
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    // Must come before the octal case, which would strip the zero and be left with no digits.
    if (value == QLatin1String("0"))
        return QStringLiteral("0");
    if (value.startsWith(QLatin1String("0b")))
        return javaInteger(sign + value.mid(2), 2);
    if (value.startsWith(QLatin1String("0x")))
        return javaInteger(sign + value.mid(2), 16);
    // A leading zero wins over a colon: "0:30" is read as octal, where the colon is no digit, and
    // gives nothing.
    if (value.startsWith(u'0'))
        return javaInteger(sign + value.mid(1), 8);
    if (value.contains(u':')) {
        // Summed in a Java int, which wraps, then read again with the sign in front.
        std::int32_t total = 0;
        std::int32_t unit = 1;
        const QList<QStringView> parts = javaSplit(value);
        // From the last part to the first, each worth sixty times the one before: "1:30:15" is 15
        // + 30 * 60 + 1 * 3600 = 5415.
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            const std::optional<QString> part = javaInteger(*it, 10);
            bool ok = false;
            const qlonglong digits = part ? part->toLongLong(&ok) : 0;
            // Also taken for a part too large for 64 bits, not just for one that is no number.
            if (!ok)
                return std::nullopt;
            total = std::int32_t(std::int64_t(total) + digits * std::int64_t(unit));
            unit = std::int32_t(std::int64_t(unit) * 60);
        }
        // A total that wrapped below zero already has a minus; with a written one in front there
        // are two, and javaInteger refuses them.
        return javaInteger(sign + QString::number(total), 10);
    }
    return javaInteger(sign + value, 10);
}

// Java's Double.valueOf: the number's grammar, after blanks are trimmed.
std::optional<double> javaDouble(QStringView written)
{
    static const QRegularExpression grammar =
        anchored("[+-]?(?:NaN|Infinity|(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
                 "|0[xX](?:[0-9a-fA-F]+\\.?|[0-9a-fA-F]*\\.[0-9a-fA-F]+)[pP][+-]?[0-9]+)"
                 "[fFdD]?)");
    qsizetype begin = 0;
    qsizetype end = written.size();
    // Java's trim takes off everything up to and including the space, control characters too.
    while (begin < end && written[begin] <= u' ')
        ++begin;
    while (end > begin && written[end - 1] <= u' ')
        --end;
    QString text = written.mid(begin, end - begin).toString();
    // Tested before strtod, which takes forms that Java does not, such as "inf" or a hexadecimal
    // number without an exponent. A match also means that the text is ASCII and not empty, as the
    // lines below need.
    if (!grammar.match(text).hasMatch())
        return std::nullopt;
    // Every form ends in a digit or a point but for the type suffix, which strtod does not know.
    if (QStringLiteral("fFdD").contains(text.back()))
        text.chop(1);
    const QByteArray latin = text.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

// SnakeYAML's ConstructYamlFloat: the number, or nothing where it throws.
std::optional<double> floatValue(QStringView written)
{
    QString value = written.toString().remove(u'_');
    if (value.isEmpty())
        return std::nullopt;
    double sign = 1;
    if (value.front() == u'-' || value.front() == u'+') {
        sign = value.front() == u'-' ? -1 : 1;
        value.remove(0, 1);
    }
    const QString lower = value.toLower();
    // YAML's own spellings, with the point in front, are not in Java's grammar and so must be
    // caught before javaDouble.
    if (lower == QLatin1String(".inf"))
        return sign * INFINITY;
    if (lower == QLatin1String(".nan"))
        return NAN;
    if (value.contains(u':')) {
        double total = 0;
        std::int32_t unit = 1;
        const QList<QStringView> parts = javaSplit(value);
        // Base sixty as in integerValue, but summed as a double: "1:30.5" is 30.5 + 1 * 60 = 90.5.
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            const std::optional<double> part = javaDouble(*it);
            if (!part)
                return std::nullopt;
            total += *part * unit;
            unit = std::int32_t(std::int64_t(unit) * 60);
        }
        return sign * total;
    }
    const std::optional<double> number = javaDouble(value);
    if (!number)
        return std::nullopt;
    // Multiplying, rather than negating a text, keeps the sign of zero: "-0.0" stays negative
    // zero, which Java tells apart from 0.0.
    return *number * sign;
}

// Java's Double.toString: the shortest digits that read back as the number, in plain notation
// from 10^-3 up to 10^7 and as d.dddE±n outside it, always with a digit after the point.
QString javaDoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero lies below the range for plain notation and would come out as "0.0E0" further down.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Gives the significant digits and the exponent to lay out anew: 1234.5 is "1.2345e+03", so
    // digits "12345" and exponent 3.
    const QString scientific =
        QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e).remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-3 && magnitude < 1e7) {
        // For 0.00123 the digits are "123" and the exponent -3, so two zeros follow the point.
        if (exponent < 0)
            return sign + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
        // All digits lie before the point: 1200 has digits "12" and exponent 3, is filled up with
        // two zeros and gets ".0".
        if (digits.size() <= exponent + 1)
            return sign + digits + QString(exponent + 1 - digits.size(), u'0') +
                   QStringLiteral(".0");
        return sign + digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    // A single digit still needs one after the point: 10000000 is written "1.0E7".
    const QString fraction = digits.size() > 1 ? digits.mid(1) : QStringLiteral("0");
    return sign + digits.left(1) + u'.' + fraction + u'E' + QString::number(exponent);
}

// A !!binary value's Base64, after blanks are taken out: SnakeYAML 1.33's Base64Coder wants
// whole groups of four; SnakeYAML 2's java.util.Base64 does without the padding.
bool isBase64(QStringView written, bool paddingNeeded)
{
    QString text;
    for (const QChar c : written)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\x0b' && c != u'\f' && c != u'\r')
            text += c;
    qsizetype length = text.size();
    // Only equals signs at the end count as padding; one further in stays within length and fails
    // the alphabet test below.
    while (length > 0 && text[length - 1] == u'=')
        --length;
    const qsizetype padding = text.size() - length;
    // One character left over from the groups of four holds six bits, too few for a byte.
    if (padding > 2 || length % 4 == 1)
        return false;
    // "SGk=" passes either way and "SGk" only where padding is not needed. Padding that is there
    // must complete the group, so "SGk==" fails both. An empty text passes both.
    if (paddingNeeded ? text.size() % 4 != 0 : padding > 0 && (length + padding) % 4 != 0)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'/')
            return false;
    }
    return true;
}

// Takes a date alone, as 2001-1-5, or one with a time after T or blanks, then an optional fraction
// and zone. It is asked only for a !!timestamp tag: an untagged date resolves to Str.
bool isTimestamp(QStringView value)
{
    static const QRegularExpression timestamp =
        anchored("[0-9][0-9][0-9][0-9]-[0-9][0-9]?-[0-9][0-9]?"
                 "(?:(?:[Tt]|[ \\t]+)[0-9][0-9]?:[0-9][0-9]:[0-9][0-9](?:\\.[0-9]*)?"
                 "(?:[ \\t]*(?:Z|[-+][0-9][0-9]?(?::(?:[0-9][0-9])?)?))?)?");
    return timestamp.match(value).hasMatch();
}

// Anything but these three words is false, so a caller must already know that the text is a
// boolean.
bool isTrue(QStringView value)
{
    const QString lower = value.toString().toLower();
    return lower == QLatin1String("yes") || lower == QLatin1String("true") ||
           lower == QLatin1String("on");
}

} // namespace

// Expects the tag in its full form, with the prefix below, and not as "!!str". Names missing from
// the table end as Unknown, as do tags outside the prefix, and constructedScalarType refuses those
// on a scalar.
YamlTag yamlTag(QByteArrayView tag)
{
    if (tag.isEmpty())
        return YamlTag::Implicit;
    if (tag == "!")
        return YamlTag::NonSpecific;
    static const QByteArrayView prefix = "tag:yaml.org,2002:";
    if (!tag.startsWith(prefix))
        return YamlTag::Unknown;
    const QByteArrayView name = tag.sliced(prefix.size());
    static const std::pair<const char*, YamlTag> known[] = {
        {"str", YamlTag::Str},
        {"int", YamlTag::Int},
        {"float", YamlTag::Float},
        {"bool", YamlTag::Bool},
        {"null", YamlTag::Null},
        {"binary", YamlTag::Binary},
        {"timestamp", YamlTag::Timestamp},
        {"merge", YamlTag::Merge},
        {"map", YamlTag::Map},
        {"seq", YamlTag::Seq},
        {"set", YamlTag::Set},
        {"omap", YamlTag::Omap},
        {"pairs", YamlTag::Pairs},
    };
    for (const auto& [spelling, kind] : known)
        if (name == spelling)
            return kind;
    return YamlTag::Unknown;
}

// Goes from the narrow rules to the general one: "1.5" fails as Int and matches as Float, while
// "nope" fails Bool and Null and ends as Str.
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

// Nothing means that the document is refused at this scalar. For an explicit !!int or !!float the
// value is computed just to learn whether it can be, then dropped; the type alone is returned.
std::optional<YamlScalarType> constructedScalarType(YamlTag tag, bool plain, QStringView value)
{
    using enum YamlScalarType;
    switch (tag) {
    case YamlTag::Implicit:
        return plain ? resolvePlainScalar(value) : Str;
    case YamlTag::NonSpecific:
        // SnakeYAML resolves a scalar tagged "!" by its form, quoted or not: ! "12" is 12.
        return resolvePlainScalar(value);
    case YamlTag::Str:
        return Str;
    case YamlTag::Int:
        return integerValue(value) ? std::optional(Int) : std::nullopt;
    case YamlTag::Float:
        return floatValue(value) ? std::optional(Float) : std::nullopt;
    case YamlTag::Bool: {
        // Any other word is looked up in vain and gives null.
        const QString lower = value.toString().toLower();
        return isTrue(value) || lower == QLatin1String("no") || lower == QLatin1String("false") ||
                       lower == QLatin1String("off")
                   ? Bool
                   : Null;
    }
    case YamlTag::Null:
        return Null;
    case YamlTag::Binary:
        return isBase64(value, true) ? std::optional(Binary) : std::nullopt;
    case YamlTag::Timestamp:
        return isTimestamp(value) ? std::optional(Timestamp) : std::nullopt;
    case YamlTag::Merge:
        return Merge;
    // Collection tags and unknown ones cannot build a scalar.
    case YamlTag::Map:
    case YamlTag::Seq:
    case YamlTag::Set:
    case YamlTag::Omap:
    case YamlTag::Pairs:
    case YamlTag::Unknown:
        break;
    }
    return std::nullopt;
}

// Two scalars get the same text when Java holds their objects equal. The prefix keeps types apart:
// the text "1" is "s:1" and the integer "i:1", while 0x10 and 16 both give "i:16".
// YamlObjects::identity numbers these texts, but handles Binary itself, by node.
QString yamlScalarIdentity(YamlScalarType type, QStringView value)
{
    switch (type) {
    case YamlScalarType::Str:
        return QStringLiteral("s:") + value.toString();
    case YamlScalarType::Bool:
        return isTrue(value) ? QStringLiteral("b:true") : QStringLiteral("b:false");
    case YamlScalarType::Int:
        return QStringLiteral("i:") + integerValue(value).value_or(value.toString());
    case YamlScalarType::Float: {
        // Double.equals compares the bits, one NaN for all.
        const double number = floatValue(value).value_or(NAN);
        // Going by the bits keeps 0.0 and -0.0 apart, as Double.equals does, though == would hold
        // them equal.
        std::uint64_t bits = 0;
        if (std::isnan(number))
            bits = 0x7ff8000000000000ULL;
        else
            std::memcpy(&bits, &number, sizeof bits);
        return QStringLiteral("f:") + QString::number(bits);
    }
    case YamlScalarType::Null:
        return QStringLiteral("null");
    case YamlScalarType::Timestamp:
        return QStringLiteral("t:") + value.toString();
    case YamlScalarType::Binary:
        return QStringLiteral("B:") + value.toString();
    case YamlScalarType::Merge:
        return QStringLiteral("merge");
    }
    return {};
}

// The text that Java's String.valueOf would give for the object, which can differ from what is
// written: yes becomes "true", 0x1F becomes "31" and 1e3 becomes "1000.0".
QString javaScalarText(YamlScalarType type, QStringView value)
{
    switch (type) {
    case YamlScalarType::Str:
    case YamlScalarType::Timestamp:
        return value.toString();
    case YamlScalarType::Bool:
        return isTrue(value) ? QStringLiteral("true") : QStringLiteral("false");
    case YamlScalarType::Int:
        return integerValue(value).value_or(value.toString());
    case YamlScalarType::Float:
        return javaDoubleText(floatValue(value).value_or(NAN));
    case YamlScalarType::Null:
        return QStringLiteral("null");
    case YamlScalarType::Binary:
        return QStringLiteral("[B@"); // an array's identity, which no text can foretell
    case YamlScalarType::Merge:
        return QStringLiteral("<<");
    }
    return {};
}

// Looser than the test in constructedScalarType: whatever passes there as Binary passes here, and
// so do values without padding.
bool isBinaryForSnakeYaml2(QStringView value)
{
    return isBase64(value, false);
}
