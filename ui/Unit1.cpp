#include "Unit1.h"

#include "BrowseFolder.h"
#include "BuildSettings.h"
#include "Caption.h"
#include "CheckPage.h"
#include "ClipboardSecret.h"
#include "ConfigPage.h"
#include "DesignFont.h"
#include "FormControls.h"
#include "FrameAccessibility.h"
#include "GenerateCommand.h"
#include "JarDrop.h"
#include "PasswordVisibility.h"
#include "PlainMessage.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The window is laid out in pixels at 96 DPI; Qt scales it on denser screens.
constexpr QSize ClientSize(474, 451);

// Like an auto-sized, word-wrapped label: as designed, but wider when a single word does not
// fit and taller when the text wraps, so nothing of it is cut off.
void autoSizeWrappedLabel(QLabel* label, const QRect& designed)
{
    int width = designed.width();
    for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        width = qMax(width, label->fontMetrics().horizontalAdvance(word));
    label->setGeometry(designed.left(), designed.top(), width,
                       qMax(designed.height(), label->heightForWidth(width)));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientSize);
    setFont(designFont(DesignFontPixelSize));
    setAutoFillBackground(true);

    createControls();
    applyTabOrder();
    addKeyboardAndAccessibility();

    m_generate = new GenerateCommand(
        GenerateFields{LabeledEdit_FielDir, LabeledEdit_pass, Memo1, LabeledEdit1, LabeledEdit2,
                       LabeledEdit3},
        [this](const QString& text) { ShowMessage(text); }, this);
    connect(m_generate, &GenerateCommand::runningChanged, this, [this](bool running) {
        // Busy, but everything stays usable: fields keep their own cursors.
        if (running)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    });
    connect(m_generate, &GenerateCommand::statusChanged, this, &TForm1::showStatus);
    connect(m_generate, &GenerateCommand::done, this, &TForm1::generateDone);
    // The configuration page shows the latest run's set only.
    connect(m_generate, &GenerateCommand::valuesAccepted, TabSheet3,
            [this](const QString&, const QString& publicKey, const QString& encryptedPassword) {
                TabSheet3->showValues(publicKey, encryptedPassword);
            });
    connect(m_generate, &GenerateCommand::runningChanged, TabSheet3, [this](bool running) {
        if (running)
            TabSheet3->clearValues();
    });
    connect(TabSheet3, &ConfigPage::copyRequested, this,
            [this](const QString& text) { copyText(text); });
    connect(TabSheet4, &CheckPage::copyRequested, this,
            [this](const QString& text) { copyText(text); });
    connect(TabSheet3, &ConfigPage::statusChanged, this, &TForm1::showStatus);
    connect(TabSheet3, &ConfigPage::failed, this,
            [this](const QString& text) { ShowMessage(text); });
    connect(TabSheet4, &CheckPage::statusChanged, this, &TForm1::showStatus);
    connect(TabSheet4, &CheckPage::failed, this,
            [this](const QString& text) { ShowMessage(text); });

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    // Enter in the path or the password field is Generate.
    connect(LabeledEdit_FielDir, &QLineEdit::returnPressed, Button4, &QPushButton::click);
    connect(LabeledEdit_pass, &QLineEdit::returnPressed, Button4, &QPushButton::click);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 432, 474, 19);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 474, 393);
    PageControl1->setDocumentMode(true); // tabs drawn as buttons, over a plain page

    createGeneratePage();
    TabSheet3 = new ConfigPage(PageControl1); // in the form's font from the start
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("配置"));

    TabSheet4 = new CheckPage(PageControl1);
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet4, QStringLiteral("检查"));
    createAboutPage();
    PageControl1->setCurrentWidget(TabSheet1);

    Edit_SoftVer = new QLineEdit(QString::fromLatin1(SoftVersion), this);
    Edit_SoftVer->setObjectName(QStringLiteral("Edit_SoftVer"));
    Edit_SoftVer->setGeometry(16, 403, 121, 20);
    Edit_SoftVer->hide();

    Button2 =
        addButton(this, QStringLiteral("Button2"), QStringLiteral("软件更新"), {277, 399, 75, 25});
    Button1 =
        addButton(this, QStringLiteral("Button1"), QStringLiteral("退出"), {367, 399, 75, 25});
}

void TForm1::createGeneratePage()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QString());

    GroupBox1 = new QGroupBox(TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* pageLayout = new QVBoxLayout(TabSheet1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(GroupBox1);

    LabeledEdit_FielDir = addEdit(GroupBox1, QStringLiteral("LabeledEdit_FielDir"),
                                  QStringLiteral("Druid所在文件目录"), {16, 32, 265, 20});
    Button3 = addButton(GroupBox1, QStringLiteral("Button3"), QStringLiteral("浏览目录"),
                        {297, 29, 75, 25});
    Button4 =
        addButton(GroupBox1, QStringLiteral("Button4"), QStringLiteral("生成"), {378, 29, 75, 25});
    LabeledEdit_pass = addEdit(GroupBox1, QStringLiteral("LabeledEdit_pass"),
                               QStringLiteral("MySql数据库密码"), {16, 72, 121, 20});
    LabeledEdit_pass->setText(QString::fromUtf8(SamplePassword));
    addPasswordVisibilityToggle(LabeledEdit_pass);
    LabeledEdit1 = addEdit(GroupBox1, QStringLiteral("LabeledEdit1"), QStringLiteral("privateKey:"),
                           {16, 112, 356, 20});
    Button7 =
        addButton(GroupBox1, QStringLiteral("Button7"), QStringLiteral("复制"), {378, 110, 75, 25});
    LabeledEdit2 = addEdit(GroupBox1, QStringLiteral("LabeledEdit2"), QStringLiteral("publicKey:"),
                           {16, 152, 356, 20});
    Button5 =
        addButton(GroupBox1, QStringLiteral("Button5"), QStringLiteral("复制"), {378, 150, 75, 25});
    LabeledEdit3 = addEdit(GroupBox1, QStringLiteral("LabeledEdit3"), QStringLiteral("password:"),
                           {16, 192, 356, 20});
    Button6 =
        addButton(GroupBox1, QStringLiteral("Button6"), QStringLiteral("复制"), {378, 190, 75, 25});

    Label2 = new QLabel(QStringLiteral("加密内容"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    fitCaptionHeight(Label2, {16, 218, 48, CaptionHeight});

    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 234, 437, 113);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    Memo1->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    Label2->setBuddy(Memo1);
}

void TForm1::createAboutPage()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("关于"));

    Label1 = new QLabel(QString::fromUtf8(MakerHost), TabSheet2);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The maker's address, drawn as the look draws addresses.
    Label1->setForegroundRole(QPalette::Link);
    Label1->setFont(designFont(16));
    Label1->setWordWrap(true);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    autoSizeWrappedLabel(Label1, {184, 152, 112, 16});
}

void TForm1::applyTabOrder()
{
    // Form level, then the controls of the first page, in the designed order, then those of
    // the configuration page. Only the page on show takes focus.
    const QList<QWidget*> order{
        Button1, Edit_SoftVer, Button2,          PageControl1, Button3,      LabeledEdit_FielDir,
        Memo1,   Button4,      LabeledEdit_pass, LabeledEdit1, LabeledEdit2, LabeledEdit3,
        Button5, Button6,      Button7};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The configuration and check pages make their controls when first shown; they follow the
    // first page's, each page's in page order whichever is made first.
    connect(TabSheet3, &ConfigPage::controlsCreated, this, [this] {
        QWidget* previous = Button7;
        for (QWidget* stop : TabSheet3->tabStops()) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    });
    connect(TabSheet4, &CheckPage::controlsCreated, this, [this] {
        QWidget* previous = Button7;
        while (TabSheet3->isAncestorOf(previous->nextInFocusChain()))
            previous = previous->nextInFocusChain();
        for (QWidget* stop : TabSheet4->tabStops()) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    });
}

void TForm1::addKeyboardAndAccessibility()
{
    // The values in a fixed-width face, as the tool prints them.
    for (QLineEdit* value : {LabeledEdit1, LabeledEdit2, LabeledEdit3})
        value->setFont(fixedWidthDesignFont(DesignFontPixelSize));

    // Three buttons read "复制": each says which value it copies.
    const QList<std::pair<QPushButton*, QLineEdit*>> copyButtons{
        {Button7, LabeledEdit1}, {Button5, LabeledEdit2}, {Button6, LabeledEdit3}};
    for (const auto& [button, value] : copyButtons) {
        const QString name =
            button->text() + QLatin1Char(' ') + value->accessibleName().remove(QLatin1Char(':'));
        button->setAccessibleName(name);
        button->setToolTip(name);
    }

    // The version is kept out of sight for the window title and the update address; it is
    // not something to type in.
    Edit_SoftVer->setReadOnly(true);
    Edit_SoftVer->setAccessibleName(QStringLiteral("版本"));

    reportAsFrame(this);
    new JarDrop(this, LabeledEdit_FielDir);
    // Typing starts with the jar's path.
    LabeledEdit_FielDir->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormCreate()
{
    SoftCode = QStringLiteral("Vornell");
    SoftTitle = QString::fromUtf8(ProgramTitle);
    setWindowTitle(SoftTitle + Edit_SoftVer->text());
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), SoftTitle);
}

void TForm1::showCentred()
{
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    show();
}

void TForm1::showStatus(const QString& text)
{
    StatusBar1->showMessage(text);
    // Assistive technology announces the change of name.
    StatusBar1->setAccessibleName(text);
    StatusBar1->setToolTip(text);
}

void TForm1::ShowMessage(const QString& text, PlainMessage::Kind kind)
{
    PlainMessage::show(this, text, kind);
}

bool TForm1::isGenerating() const
{
    return m_generate->isRunning();
}

QUrl TForm1::updatePageUrl() const
{
    // The query is put together as is; nothing in it is escaped.
    return QUrl(QStringLiteral("http://") + QString::fromUtf8(MakerHost) + QStringLiteral("/?v=") +
                SoftCode + Edit_SoftVer->text());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // No key tool may outlive the window, nor a JVM waiting for a press.
    m_generate->endChildren();
    QWidget::closeEvent(event);
}

// Exit.
void TForm1::Button1Click()
{
    close();
}

// Software update: the maker's page in the default browser. When none opens, the status bar
// gives the address to open by hand.
void TForm1::Button2Click()
{
    const QUrl page = updatePageUrl();
    if (!QDesktopServices::openUrl(page))
        showStatus(QStringLiteral("无法打开浏览器，请手动访问 ") + page.toString());
}

// Browse for the Druid jar.
void TForm1::Button3Click()
{
    // Made on first use: a file dialog loads icons and starts watching the file system,
    // which would slow every start for a command many users never need.
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    }
    OpenDialog1->setNameFilter(QStringLiteral("jar(*.jar)"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    const QString startFolder = browseStartFolder(LabeledEdit_FielDir->text(), QDir::homePath());
    if (!startFolder.isEmpty())
        OpenDialog1->setDirectory(startFolder);
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList picked = OpenDialog1->selectedFiles();
    if (!picked.isEmpty())
        LabeledEdit_FielDir->setText(QDir::toNativeSeparators(picked.first()));
}

// Generate.
void TForm1::Button4Click()
{
    m_generate->start();
}

// Copy the public key: it goes into configuration files.
void TForm1::Button5Click()
{
    copyToClipboard(LabeledEdit2, Copy::Plain);
}

// Copy the encrypted password: it goes into configuration files.
void TForm1::Button6Click()
{
    copyToClipboard(LabeledEdit3, Copy::Plain);
}

// Copy the private key: a secret, which clipboard managers are asked not to keep.
void TForm1::Button7Click()
{
    copyToClipboard(LabeledEdit1, Copy::Secret);
}

void TForm1::copyToClipboard(QLineEdit* field, Copy how)
{
    field->selectAll();
    // The field's whole text, also when it is empty: what the box confirms is what pastes.
    copyText(field->text(), how);
}

void TForm1::copyText(const QString& text, Copy how)
{
    if (how == Copy::Secret)
        QGuiApplication::clipboard()->setMimeData(secretMimeData(text), QClipboard::Clipboard);
    else
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    ShowMessage(QStringLiteral("复制成功"), PlainMessage::Kind::Confirmation);
}
