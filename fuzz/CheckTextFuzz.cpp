// The 检查 page's text check, whole: the format told from the text, then each reader, down to
// the findings' lines, on a thread with the page's stack. Any bytes: the page decodes pasted
// and opened text to UTF-16 first. The same bytes also go, as they are, to the readers of a
// file that config.file names (properties and XML properties), which the check reaches only
// through a file on disk.
#include "CheckReport.h"
#include "CheckThread.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "PoolConfigFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    runOnCheckThread([&text, &bytes] {
        const ConfigFormat detected = detectConfigFormat(text);
        findingLines(checkConfiguration(text, detected), QStringLiteral("123456"));
        // Every reader, whatever the text looks like: a file's name can choose any of them.
        for (const ConfigFormat format : {ConfigFormat::Properties, ConfigFormat::Yaml,
                                          ConfigFormat::SpringXml, ConfigFormat::TomcatXml}) {
            if (format != detected)
                checkConfiguration(text, format);
        }
        QString error;
        for (const bool xml : {false, true})
            loadPoolConfigFile(bytes, xml, &error);
    });
    return 0;
}
