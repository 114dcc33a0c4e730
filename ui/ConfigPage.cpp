#include "ConfigPage.h"

#include "BuildSettings.h"
#include "Caption.h"
#include "ComboAccessibility.h"
#include "ConfigWriteCommand.h"
#include "DesignFont.h"
#include "FormControls.h"
#include "KeyPlace.h"
#include "PoolConfiguration.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace {

// %1: the first tab's name, the program's title.
const char HintText[] = "在 %1 页生成后，这里显示可直接粘贴的配置。";
// Short enough for three lines in a wider font than the design's (Windows without SimSun);
// the snippet's own comment has the rest: merging filters, and the JVM a non-ASCII password
// needs.
const char PrivateKeyNote[] =
    "配置里只有公钥和加密后的密码（运行时用不到私钥）。请补上 url、username 和 "
    "driverClassName；合并 filters 与非 ASCII 密码的要求见配置开头的注释。";
const char RestOfTheNote[] = "请补上 url、username 和 driverClassName，其余见配置开头的注释。";

QString noteText(KeyPlace place)
{
    switch (place) {
    case KeyPlace::ConfigFile:
        break;
    case KeyPlace::EnvironmentVariable:
        return QStringLiteral("配置里没有公钥，它在环境变量里：能查看应用进程环境的人仍能读到。") +
               QString::fromUtf8(RestOfTheNote);
    case KeyPlace::JvmOption:
        return QStringLiteral(
                   "配置里没有公钥，它在 JVM 参数里：能查看应用进程命令行的人仍能读到。") +
               QString::fromUtf8(RestOfTheNote);
    case KeyPlace::SeparateFile:
        return QStringLiteral(
                   "配置里没有密码和公钥，它们在单独的文件里：请只让运行应用的账户读取它。") +
               QString::fromUtf8(RestOfTheNote);
    }
    return QString::fromUtf8(PrivateKeyNote);
}

// The design's columns: controls from 16 px, fields as wide as the copy buttons leave them.
constexpr int Left = 16;
constexpr int FullWidth = 437;
constexpr int FieldWidth = 356;
constexpr int ButtonLeft = 378;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// From a control's bottom to the top of the next one's caption.
constexpr int Gap = 6;

} // namespace

ConfigPage::ConfigPage(QWidget* parent) : LazyPage(parent) {}

QList<QWidget*> ConfigPage::tabStops()
{
    ensureControls();
    return {m_target,       m_keyPlace, m_text,      m_copy,
            m_separateFile, m_apart,    m_copyApart, m_writeFile};
}

void ConfigPage::createControls()
{
    installComboAccessibility();
    // Made on the page, in its font, before the scroll area takes it: captions fit their font.
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("ConfigGroupBox"));
    createChoices();
    createTexts();
    createWriteButton();

    connect(m_target, &QComboBox::currentIndexChanged, this, [this] {
        offerKeyPlaces();
        showConfiguration();
    });
    connect(m_keyPlace, &QComboBox::currentIndexChanged, this, &ConfigPage::showConfiguration);
    connect(m_separateFile, &QLineEdit::textChanged, this, &ConfigPage::showConfiguration);
    const QList<QWidget*> order = tabStops();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setScrolledContent(m_group);
    offerKeyPlaces();
    showConfiguration();
    emit controlsCreated();
}

void ConfigPage::createChoices()
{
    m_target = new QComboBox(m_group);
    m_target->setObjectName(QStringLiteral("ConfigTarget"));
    m_target->setGeometry(Left, 32, 240, 20);
    for (const PoolTarget target : poolTargets())
        m_target->addItem(poolTargetName(target), QVariant::fromValue(static_cast<int>(target)));
    addCaption(QStringLiteral("配置格式"), m_target);

    m_keyPlace = new QComboBox(m_group);
    m_keyPlace->setObjectName(QStringLiteral("ConfigKeyPlace"));
    m_keyPlace->setGeometry(Left + 240 + 12, 32, 100, 20);
    for (const KeyPlace place : {KeyPlace::ConfigFile, KeyPlace::EnvironmentVariable,
                                 KeyPlace::JvmOption, KeyPlace::SeparateFile})
        m_keyPlace->addItem(keyPlaceName(place), QVariant::fromValue(static_cast<int>(place)));
    addCaption(QStringLiteral("公钥放在"), m_keyPlace);
}

// The snippet, the separate file's path and what goes apart, each text with its copy button.
void ConfigPage::createTexts()
{
    m_copy = addButton(m_group, QStringLiteral("ConfigCopy"), QStringLiteral("复制"),
                       {ButtonLeft, 29, ButtonWidth, ButtonHeight});

    m_text = addValueText(m_group, QStringLiteral("ConfigText"));
    m_text->setGeometry(Left, 74, FullWidth, 190);
    addCaption(QStringLiteral("配置内容"), m_text);

    m_separateFile = new QLineEdit(QString::fromLatin1(DefaultSeparateFilePath), m_group);
    m_separateFile->setObjectName(QStringLiteral("ConfigSeparateFile"));
    m_separateFile->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    m_separateFile->setGeometry(Left, 204, FieldWidth, 20);
    addCaption(QStringLiteral("单独文件在服务器上的路径"), m_separateFile);

    m_apart = addValueText(m_group, QStringLiteral("ConfigApart"));
    m_apart->setAccessibleName(QStringLiteral("另放的内容"));
    // Its caption says where the text goes, and wraps: it may hold a long path.
    m_apartWhere = new QLabel(m_group);
    m_apartWhere->setObjectName(QStringLiteral("ConfigApartLabel"));
    m_apartWhere->setWordWrap(true);
    m_apartWhere->setBuddy(m_apart);
    m_copyApart = addButton(m_group, QStringLiteral("ConfigCopyApart"), QStringLiteral("复制"));

    // Two buttons read "复制": each says which text it copies.
    for (const auto& [button, text] :
         {std::pair{m_copy, m_text}, std::pair{m_copyApart, m_apart}}) {
        const QString name = button->text() + QLatin1Char(' ') + text->accessibleName();
        button->setAccessibleName(name);
        button->setToolTip(name);
        connect(button, &QPushButton::clicked, this, [this, text] {
            text->selectAll();
            emit copyRequested(text->toPlainText());
        });
    }
}

void ConfigPage::createWriteButton()
{
    m_note = new QLabel(m_group);
    m_note->setObjectName(QStringLiteral("ConfigNote"));
    m_note->setWordWrap(true);

    m_writeFile =
        addButton(m_group, QStringLiteral("ConfigWriteFile"), QStringLiteral("写入文件…"));
    m_writeFile->setAccessibleName(QStringLiteral("写入文件"));
    m_writeFile->setToolTip(
        QStringLiteral("把这组值写进已有的配置文件：先预览，再写入，原文件留有备份"));
    m_writeCommand = new ConfigWriteCommand(this);
    connect(m_writeFile, &QPushButton::clicked, this, &ConfigPage::writeFile);
    connect(m_writeCommand, &ConfigWriteCommand::statusChanged, this, &ConfigPage::statusChanged);
    connect(m_writeCommand, &ConfigWriteCommand::failed, this, &ConfigPage::failed);
    connect(m_writeCommand, &ConfigWriteCommand::busyChanged, this, &ConfigPage::showConfiguration);
    connect(m_writeCommand, &ConfigWriteCommand::fileKindFound, this,
            [this](PoolTarget target, KeyPlace place) {
                m_target->setCurrentIndex(m_target->findData(static_cast<int>(target)));
                m_keyPlace->setCurrentIndex(m_keyPlace->findData(static_cast<int>(place)));
            });
}

// Only Spring Boot fills a placeholder from the environment: for the other targets that place
// is offered greyed out, and a choice of it moves to the JVM option, which keeps the key apart.
void ConfigPage::offerKeyPlaces()
{
    const auto target = static_cast<PoolTarget>(m_target->currentData().toInt());
    const QList<KeyPlace> offered = keyPlaces(target);
    auto* model = static_cast<QStandardItemModel*>(m_keyPlace->model());
    for (int row = 0; row < m_keyPlace->count(); ++row) {
        const auto place = static_cast<KeyPlace>(m_keyPlace->itemData(row).toInt());
        model->item(row)->setEnabled(offered.contains(place));
        model->item(row)->setToolTip(
            offered.contains(place) ? QString()
                                    : QStringLiteral("只有 Spring Boot 会用环境变量填写占位符"));
    }
    const auto current = static_cast<KeyPlace>(m_keyPlace->currentData().toInt());
    if (!offered.contains(current))
        m_keyPlace->setCurrentIndex(m_keyPlace->findData(static_cast<int>(KeyPlace::JvmOption)));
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
    const auto place = static_cast<KeyPlace>(m_keyPlace->currentData().toInt());
    PoolConfigurationTexts texts;
    if (m_hasValues)
        texts = poolConfiguration(target, place, m_publicKey, m_encryptedPassword,
                                  m_separateFile->text());
    m_text->setPlainText(texts.configuration);
    m_text->setPlaceholderText(
        m_hasValues ? texts.problem
                    : QString::fromUtf8(HintText).arg(QString::fromUtf8(ProgramTitle)));
    m_apart->setPlainText(texts.apart);
    m_apart->setAccessibleDescription(texts.apartWhere);
    m_apartWhere->setText(texts.apartWhere.isEmpty()
                              ? QStringLiteral("另放的内容")
                              : QStringLiteral("另放的内容：") + texts.apartWhere);
    m_note->setText(noteText(place));
    // Nothing to copy while the hint or a problem shows.
    m_copy->setEnabled(!texts.configuration.isEmpty());
    m_copyApart->setEnabled(!texts.apart.isEmpty());
    m_writeFile->setEnabled(!texts.configuration.isEmpty() && !m_writeCommand->busy());
    placeControls();
}

// The controls below the snippet depend on where the key goes; the rest stays where the
// design has it. The group is as tall as its controls, and the page scrolls past that.
void ConfigPage::placeControls()
{
    const auto place = static_cast<KeyPlace>(m_keyPlace->currentData().toInt());
    const bool apart = place != KeyPlace::ConfigFile;
    const bool separateFile = place == KeyPlace::SeparateFile;
    m_text->setGeometry(Left, 74, FullWidth, apart ? 92 : 190);
    int bottom = m_text->geometry().bottom() + 1;

    auto* separateFileCaption =
        m_group->findChild<QLabel*>(QStringLiteral("ConfigSeparateFileLabel"));
    m_separateFile->setVisible(separateFile);
    separateFileCaption->setVisible(separateFile);
    if (separateFile) {
        const int captionTop = bottom + Gap;
        m_separateFile->move(Left, captionTop + CaptionHeight + CaptionSpacing);
        fitCaptionHeight(
            separateFileCaption,
            {Left, captionTop, qMax(separateFileCaption->sizeHint().width(), 1), CaptionHeight});
        bottom = m_separateFile->geometry().bottom() + 1;
    }

    for (QWidget* control : {static_cast<QWidget*>(m_apartWhere), static_cast<QWidget*>(m_apart),
                             static_cast<QWidget*>(m_copyApart)})
        control->setVisible(apart);
    if (apart) {
        const int captionTop = bottom + Gap;
        const int captionHeight = qMax(CaptionHeight, m_apartWhere->heightForWidth(FullWidth));
        m_apartWhere->setGeometry(Left, captionTop, FullWidth, captionHeight);
        const int top = captionTop + captionHeight + CaptionSpacing;
        m_apart->setGeometry(Left, top, FieldWidth, 66);
        m_copyApart->setGeometry(ButtonLeft, top - 2, ButtonWidth, ButtonHeight);
        bottom = m_apart->geometry().bottom() + 1;
    }

    // The note beside the write button, which starts level with it.
    const int noteTop = bottom + Gap;
    m_note->setGeometry(Left, noteTop, FieldWidth, m_note->heightForWidth(FieldWidth));
    m_writeFile->setGeometry(ButtonLeft, noteTop, ButtonWidth, ButtonHeight);
    const int lowest = qMax(m_note->geometry().bottom(), m_writeFile->geometry().bottom());
    // No wider than the design, or a vertical scroll bar would bring a horizontal one.
    m_group->setMinimumSize(Left + FullWidth + 2, lowest + 1 + 8);
}

void ConfigPage::writeFile()
{
    if (!m_hasValues)
        return;
    ConfigEditValues values;
    values.publicKey = m_publicKey;
    values.encryptedPassword = m_encryptedPassword;
    values.place = static_cast<KeyPlace>(m_keyPlace->currentData().toInt());
    values.separateFile = m_separateFile->text();
    m_writeCommand->start(values);
}
