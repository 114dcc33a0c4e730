#include "CheckPage.h"

#include "Caption.h"
#include "DesignFont.h"
#include "JarDrop.h"
#include "PasswordVisibility.h"

#include "ConfigFileRead.h"
#include "ConfigFindings.h"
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
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QPushButton* addButton(QWidget* parent, const QString& name, const QString& text,
                       const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    return button;
}

QLineEdit* addEdit(QWidget* parent, const QString& name, const QString& caption,
                   const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    addCaption(caption, edit);
    return edit;
}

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

CheckPage::CheckPage(QWidget* parent) : LazyPage(parent) {}

QList<QWidget*> CheckPage::tabStops()
{
    ensureControls();
    return {m_config,      m_open,    m_expected,  m_decrypted,     m_findings,  m_privateKey,
            m_newPassword, m_encrypt, m_encrypted, m_copyEncrypted, m_publicKey, m_copyPublicKey};
}

void CheckPage::createControls()
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("CheckGroupBox"));
    layout()->addWidget(group);
    createCheckControls(group);

    auto* rule = new QFrame(group);
    rule->setObjectName(QStringLiteral("CheckRule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(16, 234, 437, 2);

    createEncryptControls(group);

    const QList<QWidget*> order = tabStops();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    check();
    emit controlsCreated();
}

void CheckPage::createCheckControls(QWidget* group)
{
    m_config = new QPlainTextEdit(group);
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
                         {16, 96, 121, 20});
    addPasswordVisibilityToggle(m_expected);

    m_decrypted = addResult(group, QStringLiteral("CheckDecrypted"), QStringLiteral("解密后的密码"),
                            {153, 96, 219, 20});
    addPasswordVisibilityToggle(m_decrypted);

    m_findings = new QListWidget(group);
    m_findings->setObjectName(QStringLiteral("CheckFindings"));
    m_findings->setGeometry(16, 134, 437, 94);
    m_findings->setWordWrap(true);
    m_findings->setTextElideMode(Qt::ElideNone);
    m_findings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addCaption(QStringLiteral("检查结果"), m_findings);

    connect(m_open, &QPushButton::clicked, this, &CheckPage::browse);
    connect(m_config, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_fileName.clear(); // edited: the text alone tells its format
        check();
    });
    connect(m_expected, &QLineEdit::textChanged, this, &CheckPage::check);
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
    // A result belongs to the key and password it was made from.
    for (QLineEdit* input : {m_privateKey, m_newPassword}) {
        connect(input, &QLineEdit::textEdited, this, [this] {
            m_encrypted->clear();
            m_publicKey->clear();
            m_copyEncrypted->setEnabled(false);
            m_copyPublicKey->setEnabled(false);
        });
    }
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
    m_config->setPlainText(file.text);
    m_loading = false;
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

void CheckPage::check()
{
    const QString text = m_config->toPlainText();
    m_findings->clear();
    m_decrypted->clear();
    if (text.trimmed().isEmpty())
        return;
    const ConfigFindings findings = checkConfiguration(text, detectConfigFormat(text, m_fileName));
    if (findings.verdict == ConfigVerdict::Decrypts)
        m_decrypted->setText(QString::fromUtf8(findings.decrypted));
    m_findings->addItems(findingLines(findings, m_expected->text()));
}

void CheckPage::encrypt()
{
    const PasswordEncryption result =
        encryptWithPrivateKey(m_privateKey->text(), m_newPassword->text());
    const bool made = result.outcome == PasswordEncryption::Outcome::Encrypted;
    m_encrypted->setText(result.encryptedPassword);
    m_publicKey->setText(result.publicKey);
    m_encrypted->setCursorPosition(0);
    m_publicKey->setCursorPosition(0);
    m_copyEncrypted->setEnabled(made);
    m_copyPublicKey->setEnabled(made);
    emit statusChanged(encryptionStatusText(result));
}
