/*
 * Recovers a code and a line number from the wording of a reader's message, so rewording a message
 * can change the code it gets. The tests run in order and the first match wins; a message that
 * matches none stays malformed.
 */
#include "ReadProblem.h"

#include "CheckStop.h"

#include <QRegularExpression>

ReadProblem readProblemOf(const QString& error)
{
    ReadProblem problem{QStringLiteral("malformed")};
    // A key given twice names both lines; the second is the one to remove.
    static const QRegularExpression lineNumber(QStringLiteral("第 (\\d+) 行"));
    QRegularExpressionMatchIterator lines = lineNumber.globalMatch(error);
    const bool duplicate =
        error.startsWith(QStringLiteral("YAML 中的键")) && error.contains(QStringLiteral("重复"));
    while (lines.hasNext()) {
        problem.line = lines.next().captured(1).toInt();
        if (!duplicate)
            break;
    }

    if (duplicate)
        problem.code = QStringLiteral("duplicate-key");
    else if (error == checkStopped())
        problem.code = QStringLiteral("stopped");
    else if (error.contains(QStringLiteral("嵌套超过")))
        problem.code = QStringLiteral("too-deep");
    else if (error.contains(QStringLiteral("别名")) && error.contains(QStringLiteral("展开")))
        problem.code = QStringLiteral("alias-bomb");
    else if (error.contains(QStringLiteral("不像是配置文件")) ||
             error.contains(QStringLiteral("个字符：")))
        problem.code = QStringLiteral("too-many-settings");
    else if (error.contains(QStringLiteral("没有 DruidDataSource 的")) ||
             error.contains(QStringLiteral("没有由 DruidDataSourceFactory 创建的")))
        problem.code = QStringLiteral("no-data-source");
    else if (error.startsWith(QStringLiteral("Spring Boot 读不了")))
        problem.code = QStringLiteral("spring-refuses");
    return problem;
}
