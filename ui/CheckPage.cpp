#include "CheckPage.h"

#include "Caption.h"
#include "CheckTextEdit.h"
#include "DesignFont.h"
#include "FormControls.h"
#include "JarDrop.h"
#include "PasswordVisibility.h"

#include "CheckReport.h"
#include "ConfigFormat.h"
#include "PasswordEncryption.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

namespace {

// A value the page gives out: read-only, selectable, in the values' fixed-width face.
QLineEdit* addResult(QWidget* parent, const QString& name, const QString& caption,
                     const QRect& geometry)
{
    QLineEdit* edit = addEdit(parent, name, caption, geometry);
    edit->setReadOnly(true);
    edit->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    return edit;
}

// The one local file a drag carries. A .jar is the key tool's, which the window takes.
QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile() || !JarDrop::droppedJar(data).isEmpty())
        return {};
    return data->urls().first().toLocalFile();
}

} // namespace

CheckPage::CheckPage(QWidget* parent)
    : LazyPage(parent), m_checkFunction([](const QString& text, ConfigFormat format,
                                           const QString& keyApart, const CheckStop& stop) {
          return checkConfiguration(text, format, CheckInputs{keyApart}, &stop);
      })
{
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(TypingPause);
    connect(&m_typingPause, &QTimer::timeout, this, &CheckPage::check);
    m_checkBusy.setSingleShot(true);
    m_checkBusy.setInterval(BusyWordDelay);
    connect(&m_checkBusy, &QTimer::timeout, this, [this] {
        if (m_check.state() == BackgroundRun::State::Running)
            showOnly(QStringLiteral("检查中…"));
    });
    connect(&m_check, &BackgroundRun::stateChanged, this, &CheckPage::showCheckState);
    m_encryptionBusy.setSingleShot(true);
    m_encryptionBusy.setInterval(BusyWordDelay);
    connect(&m_encryptionBusy, &QTimer::timeout, this, [this] {
        if (m_encryption.state() == BackgroundRun::State::Running)
            m_encrypted->setPlaceholderText(QStringLiteral("加密中…"));
    });
    connect(&m_encryption, &BackgroundRun::stateChanged, this, [this](BackgroundRun::State state) {
        if (state == BackgroundRun::State::Running)
            m_encryptionBusy.start();
        else
            m_encrypted->setPlaceholderText({});
    });
}

void CheckPage::setCheckFunction(CheckFunction check)
{
    m_checkFunction = std::move(check);
}

QList<QWidget*> CheckPage::tabStops()
{
    ensureControls();
    return {m_config,        m_open,       m_expected,     m_decrypted, m_keyApart,
            m_findings,      m_privateKey, m_newPassword,  m_encrypt,   m_encrypted,
            m_copyEncrypted, m_publicKey,  m_copyPublicKey};
}

void CheckPage::createControls()
{
    // Made on the page, in its font, before the scroll area takes it: captions fit their font.
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("CheckGroupBox"));
    createCheckControls(group);

    auto* rule = new QFrame(group);
    rule->setObjectName(QStringLiteral("CheckRule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(16, 234, 437, 2);

    createEncryptControls(group);
    // The page scrolls where it runs out of room for its controls, none of them cut off.
    QRect used;
    for (const QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        used |= child->geometry();
    group->setMinimumSize(used.right() + 1 + 2, used.bottom() + 1 + 8);
    setScrolledContent(group);

    const QList<QWidget*> order = tabStops();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    check();
    emit controlsCreated();
}

void CheckPage::createCheckControls(QWidget* group)
{
    m_config = new CheckTextEdit(group);
    m_config->setObjectName(QStringLiteral("CheckConfig"));
    m_config->setGeometry(16, 22, 356, 56);
    m_config->setTabChangesFocus(true);
    // Wrapped: a horizontal scroll bar would take a third of its height.
    m_config->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_config->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    m_config->setPlaceholderText(
        QStringLiteral("粘贴 application.properties / .yml、属性文件、Spring XML 或 Tomcat "
                       "<Resource>，或把文件拖到这里"));
    addCaption(QStringLiteral("待检查的配置"), m_config);
    // Files dropped on it are read, not their names inserted.
    m_config->viewport()->installEventFilter(this);

    m_open = addButton(group, QStringLiteral("CheckOpen"), QStringLiteral("打开文件"),
                       {378, 20, 75, 25});

    m_expected = addEdit(group, QStringLiteral("CheckExpected"), QStringLiteral("预期密码"),
                         {16, 96, 110, 20});
    addPasswordVisibilityToggle(m_expected);

    m_decrypted = addResult(group, QStringLiteral("CheckDecrypted"), QStringLiteral("解密后的密码"),
                            {142, 96, 114, 20});
    addPasswordVisibilityToggle(m_decrypted);

    // A key the text does not show: the application's own, given apart from its configuration.
    m_keyApart = addEdit(group, QStringLiteral("CheckKeyApart"), QStringLiteral("另给的公钥"),
                         {272, 96, 181, 20});
    m_keyApart->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    m_keyApart->setPlaceholderText(QStringLiteral("可留空"));
    m_keyApart->setToolTip(QStringLiteral("配置里看不到的公钥：占位符的值、没有粘贴的 "
                                          "-Ddruid.config.decrypt.key、本页读不到的 config.file "
                                          "里的公钥"));

    m_findings = new QListWidget(group);
    m_findings->setObjectName(QStringLiteral("CheckFindings"));
    m_findings->setGeometry(16, 134, 437, 94);
    m_findings->setWordWrap(true);
    m_findings->setTextElideMode(Qt::ElideNone);
    m_findings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addCaption(QStringLiteral("检查结果"), m_findings);

    connect(m_open, &QPushButton::clicked, this, &CheckPage::browse);
    connect(m_config, &CheckTextEdit::contentChanged, this, &CheckPage::textChanged);
    connect(m_keyApart, &QLineEdit::textChanged, this, &CheckPage::keyApartChanged);
    // The result stays; only its comparison with the expected password changes.
    connect(m_expected, &QLineEdit::textChanged, this, &CheckPage::showFindings);
}

void CheckPage::createEncryptControls(QWidget* group)
{
    m_privateKey = addEdit(group, QStringLiteral("CheckPrivateKey"), QStringLiteral("已有私钥"),
                           {16, 254, 240, 20});
    m_privateKey->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    addPasswordVisibilityToggle(m_privateKey);

    m_newPassword = addEdit(group, QStringLiteral("CheckNewPassword"), QStringLiteral("新密码"),
                            {272, 254, 100, 20});
    addPasswordVisibilityToggle(m_newPassword);
    m_encrypt = addButton(group, QStringLiteral("CheckEncrypt"), QStringLiteral("加密"),
                          {378, 251, 75, 25});

    m_encrypted = addResult(group, QStringLiteral("CheckEncrypted"),
                            QStringLiteral("加密后的新密码"), {16, 292, 356, 20});
    m_copyEncrypted = addButton(group, QStringLiteral("CheckCopyEncrypted"), QStringLiteral("复制"),
                                {378, 290, 75, 25});
    m_publicKey = addResult(group, QStringLiteral("CheckPublicKey"), QStringLiteral("对应公钥"),
                            {16, 330, 356, 20});
    m_copyPublicKey = addButton(group, QStringLiteral("CheckCopyPublicKey"), QStringLiteral("复制"),
                                {378, 328, 75, 25});
    // Two buttons read "复制": each says which value it copies.
    for (const auto& [button, value] :
         {std::pair{m_copyEncrypted, m_encrypted}, std::pair{m_copyPublicKey, m_publicKey}}) {
        const QString name = button->text() + QLatin1Char(' ') + value->accessibleName();
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, value] {
            value->selectAll();
            emit copyRequested(value->text());
        });
    }

    connect(m_encrypt, &QPushButton::clicked, this, &CheckPage::encrypt);
    // Enter in either field encrypts.
    connect(m_privateKey, &QLineEdit::returnPressed, m_encrypt, &QPushButton::click);
    connect(m_newPassword, &QLineEdit::returnPressed, m_encrypt, &QPushButton::click);
    // A result belongs to the key and password it was made from: one still being made for
    // others is dropped when it comes.
    for (QLineEdit* input : {m_privateKey, m_newPassword}) {
        connect(input, &QLineEdit::textEdited, this, [this] {
            m_encryption.discard();
            clearEncryption();
        });
    }
}

void CheckPage::clearEncryption()
{
    m_encrypted->clear();
    m_publicKey->clear();
    m_copyEncrypted->setEnabled(false);
    m_copyPublicKey->setEnabled(false);
}

void CheckPage::openFile(const QString& path)
{
    const ConfigFileText file = readConfigFile(path);
    if (!file.ok) {
        emit failed(file.error);
        return;
    }
    m_loading = true;
    m_fileName = QFileInfo(path).fileName();
    m_fileEncoding = file.encoding;
    m_config->setText(file.text);
    m_loading = false;
    // Opened, not typed: no pause to wait for.
    m_typingPause.stop();
    check();
}

void CheckPage::browse()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("打开配置文件"), QString(),
        QStringLiteral("配置文件 (*.properties *.yml *.yaml *.xml);;所有文件 (*)"));
    if (!path.isEmpty())
        openFile(path);
}

bool CheckPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_config && watched == m_config->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!droppedFile(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                openFile(path);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheckPage::textChanged()
{
    if (!m_loading) {
        // Edited: the text alone tells its format, and it is no longer the file's bytes.
        m_fileName.clear();
        m_fileEncoding = ConfigFileEncoding::Utf8;
    }
    m_typingPause.start();
}

// The key is part of what a check is for: a new one is checked after the same pause, and the
// check under way for the old one is superseded as a newer text supersedes it.
void CheckPage::keyApartChanged()
{
    m_typingPause.start();
}

void CheckPage::check()
{
    const QString text = m_config->text();
    if (QStringView(text).trimmed().isEmpty()) {
        m_check.discard();
        m_haveFindings = false;
        m_checkWord.clear();
        showFindings();
        return;
    }
    m_check.start([this, text, fileName = m_fileName, keyApart = m_keyApart->text(),
                   checkText = m_checkFunction](const CheckStop& stop) -> BackgroundRun::Delivery {
        const ConfigFormat format = detectConfigFormat(text, fileName);
        ConfigFindings findings = checkText(text, format, keyApart, stop);
        // Called on the window's thread, and only while this is the newest text.
        return [this, format, findings = std::move(findings)] {
            m_findingsShown = findings;
            m_formatShown = format;
            m_haveFindings = true;
            m_checkWord.clear();
            showFindings();
        };
    });
}

void CheckPage::showFindings()
{
    if (!m_findings)
        return;
    m_decrypted->clear();
    QStringList lines;
    if (!m_checkWord.isEmpty())
        lines.append(m_checkWord);
    if (m_haveFindings) {
        if (m_findingsShown.verdict == ConfigVerdict::Decrypts)
            m_decrypted->setText(QString::fromUtf8(m_findingsShown.decrypted));
        lines = reportLines(
            checkReport(m_findingsShown, m_expected->text(), m_fileEncoding, m_formatShown));
    }
    if (m_config->isHeld())
        lines.append(m_config->heldNote());
    m_findings->clear();
    m_findings->addItems(lines);
}

void CheckPage::showCheckState(BackgroundRun::State state)
{
    const QString seconds = QString::number(CheckDeadline.count() / 1000);
    switch (state) {
    case BackgroundRun::State::Idle:
        break;
    case BackgroundRun::State::Running:
        m_checkBusy.start();
        break;
    case BackgroundRun::State::Abandoned:
        showOnly(
            QStringLiteral("检查超过 %1 秒仍未结束，已放弃；改动文本后会重新检查").arg(seconds));
        break;
    }
}

// A word in place of the findings: what is shown no longer belongs to the text.
void CheckPage::showOnly(const QString& line)
{
    m_haveFindings = false;
    m_checkWord = line;
    showFindings();
}

void CheckPage::encrypt()
{
    clearEncryption();
    m_encryption.start([this, privateKey = m_privateKey->text(), password = m_newPassword->text()](
                           const CheckStop&) -> BackgroundRun::Delivery {
        // Bounded by the key's size, so it is let finish; a stopped one's result is dropped.
        PasswordEncryption result = encryptWithPrivateKey(privateKey, password);
        return [this, result = std::move(result)] {
            const bool made = result.outcome == PasswordEncryption::Outcome::Encrypted;
            m_encrypted->setText(result.encryptedPassword);
            m_publicKey->setText(result.publicKey);
            m_encrypted->setCursorPosition(0);
            m_publicKey->setCursorPosition(0);
            m_copyEncrypted->setEnabled(made);
            m_copyPublicKey->setEnabled(made);
            emit statusChanged(encryptionStatusText(result));
        };
    });
}
