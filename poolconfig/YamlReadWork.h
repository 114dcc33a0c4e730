#pragma once

#include "CheckStop.h"
#include "ReadLimits.h"

#include <QString>

// The work of reading one YAML text, over all its documents, counted against the bounds of
// ReadLimits.h; and the lines for a text past them.
struct YamlReadWork
{
    const CheckStop* stop = nullptr;
    qsizetype steps = 0;
    // Nodes the aliases and merges make Spring Boot visit: flattened, merged, hashed as a key or
    // written as one. Without aliases it stays below the nodes of the text.
    qsizetype expansion = 0;
    qsizetype flattenedSize = 0; // as FlattenedSizeLimit counts it

    // Tested every few hundred steps of a loop, so a stop comes soon, whatever the text.
    bool stopped() { return (++steps & 255) == 0 && stopRequested(stop); }
};

// A text that Spring Boot's loader refuses: the application does not start with it.
inline QString springRefusesYaml(int line, const QString& problem)
{
    return QStringLiteral("Spring Boot 读不了这份 YAML：第 %1 行：%2。应用启动时就会报错")
        .arg(line + 1)
        .arg(problem);
}

inline QString yamlTooDeep()
{
    return QStringLiteral("YAML 的别名展开后嵌套超过 %1 层，太深，无法检查；Spring Boot 读这么深的"
                          "文件要几秒甚至更久，再深一些（视写法，约一千五百到一万层）就会栈溢出"
                          "（StackOverflowError），应用启动不了")
        .arg(ExpandedNestingLimit);
}

inline QString yamlAliasBomb()
{
    return QStringLiteral("别名展开过多，无法检查；Spring Boot 读这份文件也得把它们一一展开（超过 "
                          "%1 个节点），会卡住很久，甚至耗尽内存")
        .arg(AliasExpansionLimit);
}

inline QString yamlTooManyAliasSettings()
{
    return QStringLiteral("别名展开后的设置超过 %1 条，不像是配置文件，无法检查；Spring Boot "
                          "读它也得全部展开")
        .arg(SettingCountLimit);
}
