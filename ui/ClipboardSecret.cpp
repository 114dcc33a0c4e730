/*
 * Builds clipboard data holding a text beside the platform's mark, whose type is registered before
 * the data is made.
 */
#include "ClipboardSecret.h"

#include "ClipboardHint.h"

#include <QMimeData>

QMimeData* secretMimeData(const QString& text)
{
    registerClipboardHintType();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(clipboardHintMimeType()), clipboardHintValue());
    return data;
}

QString secretHintMimeType()
{
    return QString::fromLatin1(clipboardHintMimeType());
}
