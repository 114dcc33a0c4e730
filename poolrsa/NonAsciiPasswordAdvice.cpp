/*
 * Three fixed wordings of one warning about non-ASCII passwords, full, ASCII-only and short, with
 * no placeholders to fill before they are shown.
 */
#include "NonAsciiPasswordAdvice.h"

QString nonAsciiPasswordAdvice()
{
    return QStringLiteral("密码含非 ASCII 字符：JDK 17 及更早版本要以 -Dfile.encoding=UTF-8 "
                          "启动（JDK 18+ 无需），否则解密结果乱码，连接池会以“用户名或密码错误”"
                          "不停重试。");
}

QString nonAsciiPasswordComment()
{
    return QStringLiteral(
        "Non-ASCII password: run the pool on JDK 18+ or start Java with -Dfile.encoding=UTF-8");
}

QString nonAsciiPasswordStatus()
{
    return QStringLiteral("非 ASCII 密码需 UTF-8 解密，详见配置页");
}
