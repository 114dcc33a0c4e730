/*
 * Turns the state of a run into the Chinese text shown to the user. statusText() picks a sentence
 * by the report's status and reads only the fields that go with that status, leaving the wording
 * of a failed check to checkText(). The other two functions need no report: one fills in the
 * platform's path separator, the other the elapsed seconds.
 */
#include "GenerateReport.h"

#include "JavaPlaces.h"
#include "KeyToolErrors.h"
#include "NonAsciiPasswordAdvice.h"

#include <QDir>

namespace {

QString checkText(KeySetCheck check)
{
    // Without a default label, a compiler that checks enum switches can point out a value added
    // later but not worded here.
    switch (check) {
    case KeySetCheck::Verified:
        // Success has no failure text, so it leaves the switch for the empty string below.
        break;
    case KeySetCheck::PrivateKeyMalformed:
        return QStringLiteral("privateKey 不是有效的 Base64 编码 PKCS#8 RSA 私钥");
    case KeySetCheck::PublicKeyMalformed:
        return QStringLiteral("publicKey 不是有效的 Base64 编码 X.509 RSA 公钥");
    case KeySetCheck::PoolRejectsKey:
        return QStringLiteral("密钥不合 JDK 的 RSA 规则，连接池会拒绝");
    case KeySetCheck::CipherMalformed:
        return QStringLiteral("password 不是与公钥等长的 Base64 密文");
    case KeySetCheck::CipherDoesNotDecrypt:
        return QStringLiteral("password 无法用公钥解密");
    case KeySetCheck::PasswordDiffers:
        return QStringLiteral("password 解密后与输入的密码不同");
    case KeySetCheck::KeysDoNotMatch:
        return QStringLiteral("privateKey 与 publicKey 不是一对密钥");
    }
    return {};
}

} // namespace

QString statusText(const GenerateReport& report)
{
    switch (report.status) {
    case GenerateStatus::Verified:
        if (report.nonAsciiPassword)
            return QStringLiteral("完成，已校验一致。") + nonAsciiPasswordStatus();
        return QStringLiteral("完成，三个值已校验一致");
    case GenerateStatus::PathNotAFile:
        return QStringLiteral("未运行：所填路径不是文件：%1").arg(report.detail);
    case GenerateStatus::ArgumentNotCarried:
        return QStringLiteral("未运行：%1含有系统代码页无法表示的字符，Java 收不到原样的值")
            .arg(report.detail);
    case GenerateStatus::JavaNotFound:
        return javaNotFoundText();
    case GenerateStatus::PipeFailed:
        return QStringLiteral("无法创建管道，密钥工具未运行");
    case GenerateStatus::ProcessFailed:
        return QStringLiteral("无法启动 java，密钥工具未运行");
    case GenerateStatus::PasswordTooLong:
        return QStringLiteral("失败：密码超过 %1 字节（UTF-8），密钥工具无法加密，请缩短密码；"
                              "三个值未改变")
            .arg(MaxPasswordBytes);
    case GenerateStatus::ToolFailed: {
        // A negative code stands for a crash and is not shown as a number; 1 gives "退出码 1".
        const QString code = report.exitCode < 0 ? QStringLiteral("异常终止")
                                                 : QStringLiteral("退出码 %1").arg(report.exitCode);
        if (report.detail.isEmpty())
            return QStringLiteral("失败：密钥工具出错（%1）；三个值未改变").arg(code);
        // Both values go in through one arg() call, so a "%1" inside the tool's own error line
        // stays as it is; chained calls would replace it.
        return QStringLiteral("失败：密钥工具出错（%1）：%2").arg(code, report.detail);
    }
    case GenerateStatus::OutputTooLarge:
        // Whole MiB, rounded down: 33554432 bytes show as 32.
        return QStringLiteral("失败：密钥工具的输出超过 %1 MiB，已将其停止；三个值未改变")
            .arg(report.outputLimit / (1024 * 1024));
    case GenerateStatus::ValueMissing:
        return QStringLiteral("失败：输出中缺少 %1；三个值未改变")
            .arg(report.missing.join(QStringLiteral("、")));
    case GenerateStatus::VerificationFailed:
        return QStringLiteral("校验失败：%1；三个值未改变").arg(checkText(report.check));
    case GenerateStatus::PathHasSeparator:
        return QStringLiteral("未运行：jar 路径含有“%1”，Java 会从此处拆开路径")
            .arg(QDir::listSeparator());
    case GenerateStatus::LauncherUnavailable:
        return QStringLiteral("未运行：无法准备 Kestrune 的启动类：%1").arg(report.detail);
    }
    // Reached only by a value outside the enum, since each case above returns.
    return {};
}

QString pathSeparatorMessage()
{
    // The single arg() fills both places marked %1, with ";" on Windows and ":" on Unix.
    return QStringLiteral("jar 路径中含有“%1”，Java 会把它当作多个路径分开，可能运行别的 jar。"
                          "请把 jar 移到路径中没有“%1”的文件夹后重试。")
        .arg(QDir::listSeparator());
}

QString runningStatusText(int elapsedSeconds)
{
    return QStringLiteral("正在运行密钥工具… 已用 %1 秒").arg(elapsedSeconds);
}
