// The in-place edit of a configuration file (ConfigEdit.h), on the text of any file opened for
// it: its data sources listed and each edited, in every format, on a thread with the check's
// stack. An edit that is made must read back: a text our readers took before the edit they
// take after it, so the edit never breaks a file that worked; and the same edit of its result
// changes nothing more.
#include "CheckThread.h"
#include "ConfigEdit.h"
#include "PoolSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

// A few data sources are enough to reach every way of editing one.
constexpr int DataSourcesEdited = 3;

void editEach(const QString& text, ConfigFormat format, KeyPlace place)
{
    QString error;
    const QList<ConfigDataSource> dataSources = configDataSources(text, format, &error);
    QString readError;
    const bool readBefore = readPoolSettings(text, format, &readError).has_value();
    const ConfigEditValues values{QStringLiteral("MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAM3R+/k="),
                                  QStringLiteral("wzMCAtyLuMMm/Lmx+Ok2Hj0ov9==: #x"), place,
                                  QStringLiteral("/etc/druid/decrypt.properties")};
    for (int index = 0; index < dataSources.size() && index < DataSourcesEdited; ++index) {
        const ConfigEdit edit = editConfiguration(text, format, index, values);
        if (edit.text.isEmpty())
            continue;
        if (edit.text != text && edit.changes.isEmpty()) {
            std::fprintf(stderr, "an edit that changes the text lists no changed line\n");
            std::abort();
        }
        if (readBefore && !readPoolSettings(edit.text, format, &readError)) {
            std::fprintf(stderr, "the edit is not read back: %s\n", qPrintable(readError));
            std::abort();
        }
        // Made again on its own result, the edit finds every setting in place: nothing is
        // added twice or left where the pool would not take it. (A text with a key twice,
        // which Spring Boot refuses, may have the setting where the second edit looks.)
        if (!readBefore)
            continue;
        const ConfigEdit again = editConfiguration(edit.text, format, index, values);
        if (again.text != edit.text) {
            std::fprintf(stderr, "a second edit changes the text again\n");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The place by the text's size, so that each gets its share of the inputs.
    const KeyPlace places[] = {KeyPlace::ConfigFile, KeyPlace::EnvironmentVariable,
                               KeyPlace::JvmOption, KeyPlace::SeparateFile};
    const KeyPlace place = places[size % 4];
    runOnCheckThread([&text, place] {
        for (const ConfigFormat format : {ConfigFormat::Properties, ConfigFormat::Yaml,
                                          ConfigFormat::SpringXml, ConfigFormat::TomcatXml})
            editEach(text, format, place);
    });
    return 0;
}
