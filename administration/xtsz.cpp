#include "administration/xtsz.h"

#include "administration/adminsql.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kLoginSection = QStringLiteral("login");
const QString kSend = QStringLiteral("发送短信");
const QString kShare = QStringLiteral("共享客户资料");
// The message switches and bodies that a head office may hand on to its outlets.
const QStringList kSwitches{QStringLiteral("DXFS"), QStringLiteral("SJDXFS"), QStringLiteral("DCDXFS"),
                            QStringLiteral("JCDXFS")};
const QStringList kBodies{QStringLiteral("DXNR"), QStringLiteral("SJDXNR"), QStringLiteral("DCDXNR"),
                          QStringLiteral("JCDXNR")};
// The message codes a save writes anew: the switches, the bodies and the minutes.
const QStringList kMessageCodes = kSwitches + kBodies + QStringList{QStringLiteral("DXSJ")};

IniFile settingsIni() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
}

// The values that find a parameter of the own dealer and branch.
Params own(const QString& code) {
    return {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}, {QStringLiteral("bh"), code}};
}

// The same for the settings' procedure, which writes the session's own dealer's rows: the branch,
// the code and a column's value.
Params ownSetting(const QString& code, const QString& column = QString(), const QString& value = QString()) {
    Params p{{QStringLiteral("fgsh"), BranchCode}, {QStringLiteral("bh"), code}};
    if (!column.isEmpty()) p.append({column, value});
    return p;
}

// Minutes: digits, Backspace and Enter; every other key is discarded.
class MinutesEdit : public QLineEdit {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const QString text = event->text();
        const bool digit = text.size() == 1 && text[0].isDigit() && text[0].unicode() < 0x80;
        if (digit || key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
    }
};

} // namespace

Txtszf::Txtszf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xtszf"));
    setWindowTitle(QStringLiteral("系统设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    auto* station = new QGridLayout;
    const QList<QPair<QString, QString>> iniKeys{
        {QStringLiteral("xsl"), QStringLiteral("系统启动时显示行事历")},
        {QStringLiteral("cdzk"), QStringLiteral("系统启动时展开菜单")},
        {QStringLiteral("kltcq"), QStringLiteral("启用客流探测器")},
        {QStringLiteral("dhbtcq"), QStringLiteral("启用Vornel电话宝")},
        {QStringLiteral("ic"), QStringLiteral("启用充值服务卡")},
        {QStringLiteral("pfq"), QStringLiteral("启用客户评分器")}};
    for (int i = 0; i < iniKeys.size(); ++i) {
        auto* box = new QCheckBox(iniKeys[i].second);
        box->setObjectName(iniKeys[i].first);
        IniBoxes.insert(iniKeys[i].first, box);
        station->addWidget(box, i / 2, i % 2);
    }
    layout->addLayout(station);

    const auto parameterBox = [this](const QString& code, const QString& caption) {
        auto* box = new QCheckBox(caption);
        box->setObjectName(code);
        ParameterBoxes.insert(code, box);
        return box;
    };
    auto* dealer = new QGridLayout;
    dealer->addWidget(parameterBox(QStringLiteral("DXFS"), QStringLiteral("发送欢迎短信")), 0, 0);
    auto* minutesRow = new QHBoxLayout;
    MinutesEdit = new class MinutesEdit;
    MinutesEdit->setObjectName(QStringLiteral("DXSJ"));
    const QString minutesHint = QStringLiteral("登记潜在客户资料起开始计时，到时间后发送一次");
    MinutesEdit->setToolTip(minutesHint);
    auto* minutesLabel = new QLabel(QStringLiteral("致谢短信设置为"));
    minutesLabel->setToolTip(minutesHint);
    minutesRow->addWidget(minutesLabel);
    minutesRow->addWidget(MinutesEdit);
    minutesRow->addWidget(new QLabel(QStringLiteral("分钟后发出")));
    dealer->addLayout(minutesRow, 0, 1);
    dealer->addWidget(parameterBox(QStringLiteral("SJDXFS"), QStringLiteral("发送试驾致谢短信")), 1, 0);
    dealer->addWidget(parameterBox(QStringLiteral("DCDXFS"), QStringLiteral("发送订车致谢短信")), 1, 1);
    dealer->addWidget(parameterBox(QStringLiteral("JCDXFS"), QStringLiteral("发送交车致谢短信")), 2, 0);
    QCheckBox* share = parameterBox(QStringLiteral("GXKH"), QStringLiteral("共享潜在客户信息"));
    share->setToolTip(QStringLiteral("不共享时销售顾问只能看到本人的客户信息。"));
    dealer->addWidget(share, 2, 1);
    FolderLabel = new QLabel(QStringLiteral("共享升级路径"));
    FolderEdit = new QLineEdit;
    FolderEdit->setObjectName(QStringLiteral("GXSJ"));
    dealer->addWidget(FolderLabel, 3, 0);
    dealer->addWidget(FolderEdit, 3, 1);
    layout->addLayout(dealer);

    // Each page shows the fixed frame that the sending procedures fill in around the body.
    Pages = new QTabWidget;
    const QList<QPair<QString, QString>> pages{{QStringLiteral("DXNR"), QStringLiteral("欢迎短信")},
                                               {QStringLiteral("SJDXNR"), QStringLiteral("试驾致谢短信")},
                                               {QStringLiteral("DCDXNR"), QStringLiteral("订车致谢短信")},
                                               {QStringLiteral("JCDXNR"), QStringLiteral("交车致谢短信")}};
    for (const auto& [code, caption] : pages) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("尊敬的**：")));
        auto* body = new QPlainTextEdit;
        body->setObjectName(code);
        Bodies.insert(code, body);
        v->addWidget(body, 1);
        if (code != QLatin1String("JCDXNR"))
            v->addWidget(new QLabel(QStringLiteral("销售员：***；手机：***********")));
        Pages->addTab(page, caption);
    }
    layout->addWidget(Pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("确定"));
    CancelButton = new QPushButton(QStringLiteral("取消"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // One window while it is shown: however it ends (取消, Esc, the close box), it goes away.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    const bool sharedFolder = DeployKind == QLatin1String("2");
    FolderLabel->setVisible(sharedFolder);
    FolderEdit->setVisible(sharedFolder);
    RunGuarded([this] { load(); });
}

void Txtszf::load() {
    PrivateQuery q;
    const auto read = [&](const QString& code) { return q.open(AdminSql("setting"), own(code)); };
    if (read(QStringLiteral("GXSJ"))) FolderEdit->setText(q.text(QStringLiteral("mc")));
    if (read(QStringLiteral("DXSJ"))) MinutesEdit->setText(q.text(QStringLiteral("mc")));
    for (const QString& code : kBodies)
        if (read(code)) Bodies[code]->setPlainText(q->FieldByName(QStringLiteral("memo")).AsString());
    // A switch is on when its row exists, whatever it holds.
    for (auto it = ParameterBoxes.cbegin(); it != ParameterBoxes.cend(); ++it)
        it.value()->setChecked(read(it.key()));
    // A key that is missing shows as on.
    const IniFile ini = settingsIni();
    for (auto it = IniBoxes.cbegin(); it != IniBoxes.cend(); ++it)
        it.value()->setChecked(ini.ReadString(kLoginSection, it.key()).trimmed() != QLatin1String("0"));
}

void Txtszf::writeIni() {
    IniFile ini = settingsIni();
    for (auto it = IniBoxes.cbegin(); it != IniBoxes.cend(); ++it)
        ini.WriteString(kLoginSection, it.key(),
                        it.value()->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Txtszf::SpeedButton1Click() {
    writeIni();
    AdminBatch batch;
    // A head office may hand its message settings on to every outlet: the messages' codes of every
    // branch go, else those of the own branch.
    const bool outlets = BranchCode.isEmpty() &&
                         MessageBox(QStringLiteral("是否将欢迎短信方案同步到下属网点？"), QStringLiteral("提示"),
                                    MsgIcon::Question, {mbYes, mbNo}, mbYes) == mbYes;
    for (const QString& code : kMessageCodes)
        batch.add(outlets ? "setting_delete_outlets" : "setting_delete", ownSetting(code));
    // A value (mc, or memo for a message body) of the own dealer and branch, and of every outlet
    // when the head office hands its settings on.
    const auto store = [&](const QString& code, const QString& column, const QString& value, bool handOn) {
        const bool memo = column == QLatin1String("memo");
        const bool all = handOn && outlets;
        batch.add(memo ? (all ? "setting_insert_memo_outlets" : "setting_insert_memo")
                       : (all ? "setting_insert_outlets" : "setting_insert"),
                  ownSetting(code, column, value));
    };
    const QString mc = QStringLiteral("mc");

    // The update folder stays with the own branch.
    const QString gxsj = QStringLiteral("GXSJ"), folder = FolderEdit->text();
    const bool folderStored = QueryHasRows(AdminSql("setting"), own(gxsj));
    if (!folder.isEmpty() && folderStored)
        batch.add("setting_update", ownSetting(gxsj, mc, folder));
    else if (!folder.isEmpty())
        store(gxsj, mc, folder, false);
    else if (folderStored)
        batch.add("setting_delete", ownSetting(gxsj));

    if (!MinutesEdit->text().isEmpty()) store(QStringLiteral("DXSJ"), mc, MinutesEdit->text(), true);
    for (const QString& code : kBodies) {
        const QString body = Bodies[code]->toPlainText().trimmed();
        if (!body.isEmpty()) store(code, QStringLiteral("memo"), body, true);
    }

    // Customer sharing stays with the own branch.
    const QString gxkh = QStringLiteral("GXKH");
    const bool shared = QueryHasRows(AdminSql("setting"), own(gxkh));
    const bool share = ParameterBoxes[gxkh]->isChecked();
    if (share && !shared)
        store(gxkh, mc, kShare, false);
    else if (!share && shared)
        batch.add("setting_delete", ownSetting(gxkh));

    for (const QString& code : kSwitches)
        if (ParameterBoxes[code]->isChecked()) store(code, mc, kSend, true);

    batch.run();
    MessageBox(QStringLiteral("信息保存成功! "), QStringLiteral("提示"), MsgIcon::Information);
    close();
}

} // namespace tarvik
