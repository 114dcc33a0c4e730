// The 检查 page's text check on the texts that take its readers deep: the input is read as the
// choices of a text (DeepText), which is checked on a thread with the page's stack, in the
// format the page would tell from it and in the format it was written in.
#include "CheckReport.h"
#include "CheckThread.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "DeepText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const DeepText deep = deepText(data, size);
    const QString text = QString::fromStdString(deep.text);
    runOnCheckThread([&] {
        const ConfigFormat detected = detectConfigFormat(text);
        findingLines(checkConfiguration(text, detected), QStringLiteral("123456"));
        if (deep.format != detected)
            checkConfiguration(text, deep.format);
    });
    return 0;
}
