#include "ClipboardHint.h"

#include <QtGlobal>

namespace {

const char HintMimeType[] = "application/x-nspasteboard-concealed-type";

} // namespace

const char* clipboardHintMimeType()
{
    return HintMimeType;
}

QByteArray clipboardHintValue()
{
    return QByteArrayLiteral("secret");
}

// Qt 6.5 and later let the type be put on the pasteboard under the name clipboard managers
// look for; earlier Qt has no such converter, and the mark goes unseen.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

#include <QList>
#include <QString>
#include <QUtiMimeConverter>
#include <QVariant>

namespace {

// Puts the mark on the pasteboard under the type that clipboard managers look for.
class ConcealedTypeConverter : public QUtiMimeConverter
{
public:
    QString mimeForUti(const QString& uti) const override
    {
        return uti == QLatin1String(ConcealedUti) ? QString::fromLatin1(HintMimeType) : QString();
    }
    QString utiForMime(const QString& mime) const override
    {
        return mime == QLatin1String(HintMimeType) ? QString::fromLatin1(ConcealedUti) : QString();
    }
    QVariant convertToMime(const QString&, const QList<QByteArray>& data,
                           const QString&) const override
    {
        return data.isEmpty() ? QVariant() : QVariant(data.first());
    }
    QList<QByteArray> convertFromMime(const QString&, const QVariant& data,
                                      const QString&) const override
    {
        return {data.toByteArray()};
    }

private:
    static constexpr char ConcealedUti[] = "org.nspasteboard.ConcealedType";
};

} // namespace

void registerClipboardHintType()
{
    // Qt owns a converter made on the heap and removes it when the application ends.
    static const auto* converter = new ConcealedTypeConverter;
    Q_UNUSED(converter);
}

#else

void registerClipboardHintType() {}

#endif
