#include "ConfigPage.h"

#include "BuildSettings.h"
#include "Caption.h"
#include "DesignFont.h"
#include "PoolConfiguration.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// %1: the first tab's name, the program's title.
const char HintText[] = "在 %1 页生成后，这里显示可直接粘贴的配置。";
const char UnwritableText[] = "这组值无法写成此格式的配置。";
// Short enough for three lines in a wider font than the design's (Windows without SimSun);
// the snippet's own comment has the rest: merging filters, and the JVM a non-ASCII password
// needs.
const char PrivateKeyNote[] =
    "配置里只有公钥和加密后的密码（运行时用不到私钥）。请补上 url、username 和 "
    "driverClassName；合并 filters 与非 ASCII 密码的要求见配置开头的注释。";

} // namespace

ConfigPage::ConfigPage(QWidget* parent) : LazyPage(parent) {}

QList<QWidget*> ConfigPage::tabStops()
{
    ensureControls();
    return {m_target, m_text, m_copy};
}

void ConfigPage::createControls()
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("ConfigGroupBox"));
    layout()->addWidget(group);

    m_target = new QComboBox(group);
    m_target->setObjectName(QStringLiteral("ConfigTarget"));
    m_target->setGeometry(16, 32, 265, 20);
    for (const PoolTarget target : poolTargets())
        m_target->addItem(poolTargetName(target), QVariant::fromValue(static_cast<int>(target)));
    addCaption(QStringLiteral("配置格式"), m_target);

    m_copy = new QPushButton(QStringLiteral("复制"), group);
    m_copy->setObjectName(QStringLiteral("ConfigCopy"));
    m_copy->setGeometry(378, 29, 75, 25);
    m_copy->setAutoDefault(false);

    m_text = new QPlainTextEdit(group);
    m_text->setObjectName(QStringLiteral("ConfigText"));
    m_text->setGeometry(16, 74, 437, 205);
    m_text->setReadOnly(true);
    // Selectable from the keyboard too; Tab moves on, as in the output pane.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    addCaption(QStringLiteral("配置内容"), m_text);

    auto* note = new QLabel(QString::fromUtf8(PrivateKeyNote), group);
    note->setObjectName(QStringLiteral("ConfigNote"));
    note->setWordWrap(true);
    note->setGeometry(16, 285, 437, note->heightForWidth(437));

    connect(m_target, &QComboBox::currentIndexChanged, this, &ConfigPage::showConfiguration);
    connect(m_copy, &QPushButton::clicked, this, &ConfigPage::copy);
    setTabOrder(m_target, m_text);
    setTabOrder(m_text, m_copy);
    showConfiguration();
    emit controlsCreated();
}

void ConfigPage::showValues(const QString& publicKey, const QString& encryptedPassword)
{
    m_hasValues = true;
    m_publicKey = publicKey;
    m_encryptedPassword = encryptedPassword;
    showConfiguration();
}

void ConfigPage::clearValues()
{
    m_hasValues = false;
    m_publicKey.clear();
    m_encryptedPassword.clear();
    showConfiguration();
}

void ConfigPage::showConfiguration()
{
    if (!m_target)
        return; // shown once the controls are made
    const auto target = static_cast<PoolTarget>(m_target->currentData().toInt());
    const QString text =
        m_hasValues ? poolConfiguration(target, m_publicKey, m_encryptedPassword) : QString();
    m_text->setPlainText(text);
    m_text->setPlaceholderText(
        m_hasValues ? QString::fromUtf8(UnwritableText)
                    : QString::fromUtf8(HintText).arg(QString::fromUtf8(ProgramTitle)));
    // Nothing to copy while the hint shows.
    m_copy->setEnabled(!text.isEmpty());
}

void ConfigPage::copy()
{
    m_text->selectAll();
    emit copyRequested(m_text->toPlainText());
}
