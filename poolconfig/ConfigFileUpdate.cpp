/*
 * Puts one key and cipher into a configuration file and proves the result by reading it again.
 * planConfigFileUpdate takes a snapshot of the file, detects its format, lists its data sources
 * and computes an edit for each; applyConfigFileUpdate encodes the chosen edit, writes it through
 * the same snapshot and checks the text now on disk. The plan is the only thing passed between the
 * two, so the index given to the second must come from that plan's list. Once the write reports
 * success, written stays true even when the check that follows fails; only verified tells that it
 * passed.
 */
#include "ConfigFileUpdate.h"

#include "ConfigFindings.h"
#include "PoolDecryption.h"
#include "PoolSettings.h"

#include <QFileInfo>

namespace {

// The kind of file, for the 配置 page's choice: the starter's keys make it Spring Boot's.
PoolTarget targetOf(ConfigFormat format, const QList<ConfigDataSource>& dataSources)
{
    // Only the first data source's name decides, and only for properties files:
    // spring.datasource.druid makes the file Spring Boot's, any other prefix plain Druid's.
    const bool spring =
        !dataSources.isEmpty() && dataSources.first().name.startsWith(QLatin1String("spring."));
    switch (format) {
    case ConfigFormat::Properties:
        return spring ? PoolTarget::SpringBootProperties : PoolTarget::DruidProperties;
    case ConfigFormat::Yaml:
        return PoolTarget::SpringBootYaml;
    case ConfigFormat::SpringXml:
        return PoolTarget::SpringXmlBean;
    case ConfigFormat::TomcatXml:
        return PoolTarget::TomcatJndiResource;
    }
    return PoolTarget::SpringBootProperties;
}

// The read back: what the check makes of the written text, against what was meant.
QString verificationProblem(const ConfigFileUpdatePlan& plan, const QString& written)
{
    const ConfigEditValues& values = plan.values;
    // The key is then in a file that this machine need not have, so decryption cannot be tried.
    // The filter and the path are checked instead.
    if (values.place == KeyPlace::SeparateFile) {
        QString error;
        const std::optional<PoolSettings> settings = readPoolSettings(written, plan.format, &error);
        if (!settings)
            return error;
        if (!settings->filterOn)
            return QStringLiteral("config 过滤器没有打开");
        if (settings->configFile != QStringLiteral("file://") + values.separateFile)
            return QStringLiteral("config.file 没有指向 ") + values.separateFile;
        return {};
    }
    // The key the environment or the JVM gives stands in as the key given apart.
    CheckInputs inputs;
    // For a key kept in the file itself nothing is passed, so the check has to find it in the
    // written text.
    if (values.place != KeyPlace::ConfigFile)
        inputs.keyApart = values.publicKey;
    const ConfigFindings findings = checkConfiguration(written, plan.format, inputs);
    if (findings.verdict != ConfigVerdict::Decrypts)
        return verdictLine(findings);
    // A cipher that opens is not enough: an older password left in place could open too, so the
    // plain text must equal what the values' own cipher gives.
    const PoolDecryption meant = decryptAsThePool(values.publicKey, values.encryptedPassword);
    if (meant.outcome != PoolDecryption::Outcome::Decrypted || findings.decrypted != meant.plain)
        return QStringLiteral("解密出的密码与生成时的不一致");
    return {};
}

} // namespace

ConfigFileUpdatePlan planConfigFileUpdate(const QString& path, const ConfigEditValues& values,
                                          const CheckStop* stop)
{
    ConfigFileUpdatePlan plan;
    plan.snapshot = readConfigFileForEdit(path);
    if (!plan.snapshot.ok) {
        plan.error = plan.snapshot.error;
        return plan;
    }
    plan.format = detectConfigFormat(plan.snapshot.text, QFileInfo(path).fileName());
    QString error;
    plan.dataSources = configDataSources(plan.snapshot.text, plan.format, &error, stop);
    if (plan.dataSources.isEmpty()) {
        plan.error = error;
        return plan;
    }
    plan.target = targetOf(plan.format, plan.dataSources);
    plan.values = values;
    // Settled before the loop, because the edits and the later read back both go by plan.values
    // and not by the caller's copy.
    if (!keyPlaces(plan.target).contains(plan.values.place))
        plan.values.place = KeyPlace::JvmOption;
    for (int i = 0; i < plan.dataSources.size(); ++i) {
        plan.edits.append(editConfiguration(plan.snapshot.text, plan.format, i, plan.values, stop));
        // Tested after the append, so a stopped plan can hold fewer edits than data sources.
        if (stopRequested(stop))
            break;
    }
    return plan;
}

ConfigFileUpdateOutcome applyConfigFileUpdate(const ConfigFileUpdatePlan& plan, int dataSource)
{
    ConfigFileUpdateOutcome outcome;
    const QString name = QFileInfo(plan.snapshot.path).fileName();
    // The bound is the number of edits, which a stop may have cut short. An edit without text is
    // refused, or the file would be emptied.
    if (dataSource < 0 || dataSource >= plan.edits.size() ||
        plan.edits[dataSource].text.isEmpty()) {
        outcome.message = QStringLiteral("没有可写入的内容，未写入 ") + name;
        return outcome;
    }
    // Encoded before anything touches the disk: a character the old encoding lacks ends here, with
    // no backup made.
    const std::optional<QByteArray> bytes =
        encodeLikeSnapshot(plan.snapshot, plan.edits[dataSource].text);
    if (!bytes) {
        outcome.message = QStringLiteral("新内容无法用文件原来的编码保存，未写入 ") + name;
        return outcome;
    }
    const ConfigFileWriteResult write = writeConfigFile(plan.snapshot, *bytes);
    // Copied before written is tested, since a file replaced but not read back as meant reports
    // failure and still has its backup.
    outcome.backupPath = write.backupPath;
    if (!write.written) {
        outcome.message = write.error;
        return outcome;
    }
    outcome.written = true;

    const ConfigFileText back = readConfigFile(plan.snapshot.path);
    const QString problem = back.ok ? verificationProblem(plan, back.text) : back.error;
    const QString backup = QFileInfo(write.backupPath).fileName();
    if (!problem.isEmpty()) {
        // The three texts go in with a single arg call, so a %1 inside a file name or problem is
        // not filled in again.
        outcome.message =
            QStringLiteral("已写入 %1，但读回检查没有通过：%2。原来的内容在备份 %3 里。")
                .arg(name, problem, backup);
        return outcome;
    }
    outcome.verified = true;
    if (plan.values.place == KeyPlace::SeparateFile)
        outcome.message = QStringLiteral("已写入 %1（备份 %2）；请把“另放的内容”存为服务器上的 %3")
                              .arg(name, backup, plan.values.separateFile);
    else
        outcome.message =
            QStringLiteral("已写入 %1，读回可解密出原密码（备份 %2）").arg(name, backup);
    return outcome;
}
