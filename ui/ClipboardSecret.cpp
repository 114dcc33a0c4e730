#include "ClipboardSecret.h"

#include <QMimeData>

#if defined(Q_OS_MACOS) && QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QUtiMimeConverter>
#endif

namespace {

#if defined(Q_OS_WIN)
// A registered clipboard format of that name; its presence is the mark.
const char HintMimeType[] =
    "application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\"";
const QByteArray HintValue("\0\0\0\0", 4);
#elif defined(Q_OS_MACOS)
const char HintMimeType[] = "application/x-nspasteboard-concealed-type";
const QByteArray HintValue("secret");
#else
const char HintMimeType[] = "x-kde-passwordManagerHint";
const QByteArray HintValue("secret");
#endif

#if defined(Q_OS_MACOS) && QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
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

void registerConcealedType()
{
    // Qt owns a converter made on the heap and removes it when the application ends.
    static const auto* converter = new ConcealedTypeConverter;
    Q_UNUSED(converter);
}
#else
void registerConcealedType() {}
#endif

} // namespace

QMimeData* secretMimeData(const QString& text)
{
    registerConcealedType();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(HintMimeType), HintValue);
    return data;
}

QString secretHintMimeType()
{
    return QString::fromLatin1(HintMimeType);
}
