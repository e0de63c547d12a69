/*
 * Edits one staff member on the zy_cds row shared with the staff list. The constructor appends a
 * row or edits the current one, builds the fields and loads the photo, which is written to the row
 * as soon as it is chosen or cleared. Save checks the required fields, derives outlet code and
 * status, and has a server statement store the row and return its code. The local row is then
 * marked as unchanged and the list read again, so that the later ApplyChanges of the list does not
 * send it twice.
 */
#include "organisation/fwzzy.h"

#include "core/datam.h"
#include "core/datecheck.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "organisation/orgsql.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pictureslots.h"
#include "pricing/pzjg.h"

#include <QLabel>

namespace tarvik {

namespace {

const QString kErrorCaption = QStringLiteral("出错信息");

// "汉族" stays as it is while "回族" becomes "回族 ". The values have to match the stored ones exactly,
// so the blank must not be trimmed away.
QStringList withBlank(const QStringList& names) {
    // Ten groups are stored without the trailing blank the others carry.
    static const QStringList bare = {QStringLiteral("布朗族"), QStringLiteral("傣族"),   QStringLiteral("独龙族"),
                                     QStringLiteral("汉族"),   QStringLiteral("黎族"),   QStringLiteral("仫佬族"),
                                     QStringLiteral("塔吉克族"), QStringLiteral("佤族"), QStringLiteral("瑶族"),
                                     QStringLiteral("壮族")};
    QStringList out;
    for (const QString& n : names)
        out << (bare.contains(n) ? n : n + QLatin1Char(' '));
    return out;
}

} // namespace

// The pieces are joined by the compiler and split at single blanks. Each piece but the last must
// therefore end in a blank, or the names on either side of the break would merge into one; a
// double blank would give an entry without a name.
QStringList Tfwzzy::EthnicGroups() {
    return withBlank(QStringLiteral("阿昌族 白族 保安族 布朗族 布依族 朝鲜族 达斡尔族 傣族 德昂族 侗族 东乡族 独龙族 "
                                    "鄂伦春族 俄罗斯族 鄂温克族 高山族 仡佬族 哈尼族 哈萨克族 汉族 赫哲族 回族 基诺族 "
                                    "京族 景颇族 柯尔克孜族 拉祜族 黎族 傈僳族 珞巴族 满族 毛南族 门巴族 蒙古族 苗族 "
                                    "仫佬族 纳西族 怒族 普米族 羌族 撒拉族 畲族 水族 塔吉克族 塔塔尔族 土族 土家族 佤族 "
                                    "维吾尔族 乌兹别克族 锡伯族 瑶族 彝族 裕固族 藏族 壮族")
                         .split(QLatin1Char(' ')));
}

// Writes the corrected date to the row as well as relying on the box. A widget that is no
// QLineEdit gets no check. The field name is captured by value because the callback runs long
// after this function has returned.
void CheckStaffDate(QWidget* box, const QString& field) {
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit) return;
    CheckDateWhenLeft(edit, [field](const QString& corrected) {
        ClientDataSet* row = dm->zy_cds;
        // Storing a photo posts the row, so it may be out of editing when the operator leaves a
        // date box.
        if (row->State() == dsBrowse) row->Edit();
        row->FieldByName(field).SetAsString(corrected);
    });
}

// The caller must have zy_cds open and, for any mode but "xj", standing on the row to edit. Photo
// has to exist before bz_change() loads the picture into it.
Tfwzzy::Tfwzzy(const QString& editMode, QWidget* parent) : DocumentForm(dm->zy_cds, parent), EditMode(editMode) {
    setObjectName(QStringLiteral("fwzzy"));
    setWindowTitle(QStringLiteral("【职员信息】       带※为必填项"));
    setFieldsPerRow(3);
    ClientDataSet* row = master();
    dm->tmp_cds->Close();
    if (EditMode == QLatin1String("xj")) {
        row->Append();
        row->FieldByName(QStringLiteral("fwzh")).SetAsString(DealerCode);
        // Spelled without a trailing blank, as in the list of ethnic groups.
        row->FieldByName(QStringLiteral("mz")).SetAsString(QStringLiteral("汉族"));
    } else {
        row->Edit();
    }
    const auto text = [this](const char* field, const char* label) {
        return addField({.field = QString::fromUtf8(field), .label = QString::fromUtf8(label), .editor = Editor::Text});
    };
    const auto combo = [this](const char* field, const char* label, const QStringList& items) {
        // The cast is unchecked and relies on Editor::Combo producing a DBComboBox; another editor
        // kind here would make it undefined behaviour.
        auto* box = static_cast<DBComboBox*>(addField(
            {.field = QString::fromUtf8(field), .label = QString::fromUtf8(label), .editor = Editor::Combo}));
        // Free text is allowed by default; outlet and leader switch to list only afterwards.
        box->setListOnly(false);
        box->setItems(items);
        return box;
    };
    QWidget* code = text("ZYGH", "※员工代码（不能重复）");
    addField({.field = QStringLiteral("zymc"), .label = QStringLiteral("※职员姓名"), .editor = Editor::Text, .gbkWidth = 10});
    auto* outlet = combo("fgsjc", "销售网点", {});
    outlet->setListOnly(true);
    outlet->setDropDownFill([] {
        // The leading empty entry lets the operator take the outlet away again, since this box
        // accepts no typed text. Save then stores an empty outlet code.
        return QStringList{QString()} + OrgColumn("outlet_names", {{QStringLiteral("jxsh"), DealerCode}});
    });
    auto* position = combo("zw", "※职务",
                           QStringLiteral("总经理 站长 服务经理 车间主任 索赔员 备件经理 备件计划员 机工 电工 机电工 "
                                          "钣金工 漆工 财务")
                               .split(QLatin1Char(' ')));
    position->setDropDownFill([] { return OrgColumn("positions", {}); });
    text("lxdh", "联系电话");
    addField({.field = QStringLiteral("sj"), .label = QStringLiteral("手机"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("jbgz"), .label = QStringLiteral("基本工资"), .editor = Editor::Digits});
    auto* leader = combo("ssld", "所属领导", {});
    leader->setListOnly(true);
    leader->setDropDownFill([this] {
        // The name is read when the list is filled and not when the form is built, so it follows
        // the row.
        return OrgColumn("staff_leaders", {{QStringLiteral("fwzh"), DealerCode},
                                           {QStringLiteral("zymc"), OrgText(master(), "zymc")}});
    });
    combo("xb", "※性别", {QStringLiteral("男"), QStringLiteral("女")});
    combo("mz", "民族", EthnicGroups());
    CheckStaffDate(text("csrq", "出生日期"), QStringLiteral("csrq"));
    text("szbm", "所在部门");
    text("sfzh", "身份证号");
    addField({.field = QStringLiteral("sg"), .label = QStringLiteral("身高（CM）"), .editor = Editor::Digits});
    combo("whcd", "※文化程度",
          QStringLiteral("博士 硕士 本科 大专 中专 高中 初中 小学").split(QLatin1Char(' ')));
    text("tc", "特长");
    combo("jsdj", "技术等级", {QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低")});
    CheckStaffDate(text("dzrq", "到职日期"), QStringLiteral("dzrq"));
    combo("dnsp", "电脑水平", {QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低")});
    CheckStaffDate(text("lzrq", "离职日期"), QStringLiteral("lzrq"));
    text("email", "电子邮箱：");
    text("ggsm", "更改说明");
    text("memo", "备注");
    addField({.field = QStringLiteral("jl"), .label = QStringLiteral("个人简历"), .editor = Editor::Memo});

    Photo = new PictureSlots({QStringLiteral("pic")}, this);
    Photo->setTitle(QStringLiteral("照片"));
    Photo->slotLabel(0)->setToolTip(QStringLiteral("双击选择照片"));
    // The two limits differ: 200 × 1024 bytes for JPG and 2000 × 1024 for BMP.
    Photo->setLimits({.jpegMax = 204800,
                      .jpegTooLarge = QStringLiteral("选中的JPG文件大于200K，请处理后再上传。             "),
                      .bitmapMax = 2048000,
                      .bitmapTooLarge = QStringLiteral("选中的BMP文件大于2M，请处理后再上传。             ")});
    // A photo is chosen only into an empty slot: to replace one the operator clears it first.
    Photo->canChoose = [this](int) { return Photo->picture(0).isNull(); };
    Photo->store = [this](int, const QByteArray& value) {
        ClientDataSet* staff = master();
        if (staff->State() == dsBrowse) staff->Edit();
        staff->FieldByName(QStringLiteral("pic")).SetValue(value);
        // Posting takes the row out of editing, even one that was just appended. Code that writes
        // to the row later has to call Edit again, and Save cannot tell a new row by its state.
        staff->Post();
    };
    Photo->view = [](const QImage& picture) {
        Tviewform* viewer = Tviewform::instance();
        viewer->showPicture(QPixmap::fromImage(picture));
        viewer->show();
    };
    bodyLayout()->addWidget(Photo);
    bz_change();

    SaveAction = addAction({.caption = QStringLiteral("保存(&S)")}, [this] { Save(); });
    CloseAction = addAction({.caption = QStringLiteral("关闭(&X)")}, [this] { reject(); });
    if (EditMode == QLatin1String("xj")) code->setFocus();
}

// Shows what the row holds in its pic column, replacing the slot's present picture.
void Tfwzzy::bz_change() {
    Photo->showPicture(0, master()->FieldByName(QStringLiteral("pic")).Value().toByteArray());
}

// Not the platform save: the staff row is written by the server's statement, which gives its code.
void Tfwzzy::Save() {
    ClientDataSet* row = master();
    // These are the fields marked ※. The text is taken from the controls and not from the row, and
    // blanks alone count as empty.
    for (const char* field : {"ZYGH", "zymc", "zw", "xb", "whcd"})
        if (ControlText(control(QString::fromUtf8(field))).trimmed().isEmpty()) {
            MessageBox(QStringLiteral("单据信息不完整，请修改。       "), kErrorCaption, MsgIcon::Error);
            return;
        }
    // Checked only where the site profile asks for it. The number must then have exactly 11
    // characters, so an empty field is refused too.
    if (CurrentSiteProfile().advisorMobileChecked &&
        ControlText(control(QStringLiteral("sj"))).trimmed().size() != 11) {
        MessageBox(QStringLiteral("输入的手机号码有误，请修改。       "), kErrorCaption, MsgIcon::Error);
        return;
    }
    if (row->State() == dsBrowse) row->Edit();
    const QString outlet = OrgText(row, "fgsjc");
    const QStringList outlets =
        outlet.isEmpty() ? QStringList()
                         : OrgColumn("outlet_by_name", {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsjc"), outlet}});
    // The row carries the outlet's name, and its code is looked up from that. value(0) yields an
    // empty string when no outlet was chosen or none was found, where indexing an empty list would
    // be invalid.
    row->FieldByName(QStringLiteral("fgsh")).SetAsString(outlets.value(0));
    // A leaving date decides the status: with none the person is stored as "1", with any date as
    // "0", which the staff list paints red as 离职.
    row->FieldByName(QStringLiteral("zt")).SetAsString(OrgText(row, "lzrq").isEmpty() ? QStringLiteral("1")
                                                                                       : QStringLiteral("0"));
    row->FieldByName(QStringLiteral("zbbz")).SetAsString(QStringLiteral("2"));
    // Taken from the mode, because a new row whose photo was already posted is no longer in
    // dsInsert.
    const bool isNew = EditMode == QLatin1String("xj");
    QString code;
    try {
        PrivateQuery saved;
        saved.open(OrgSql("staff_save"), {{QStringLiteral("doc"), RowDocument(row, isNew, {QStringLiteral("pic")})}});
        code = saved.text(QStringLiteral("zydm"));
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowError(e.message()); // a refusal: told as received
        MessageBox(QStringLiteral("数据保存出错，请检查员工号是否重复。            "), kErrorCaption, MsgIcon::Error);
        // The row and the form stay open, so the operator can correct the entry and save again.
        return;
    }
    row->FieldByName(QStringLiteral("zydm")).SetAsString(code);
    row->Post();
    // The server already has the row. Merging clears the pending change, which ApplyChanges on the
    // same data set, for example when a person is deleted, would otherwise send again.
    row->MergeChangeLog();
    MessageBox(QStringLiteral("数据保存成功。           "), QStringLiteral("提示信息"), MsgIcon::Information);
    ReopenQuietly(*row);
    // Reading the list again loses the position, so the cursor is put back on the saved person by
    // the code the server returned.
    row->Locate(QStringLiteral("zydm"), code, {});
    accept();
}

} // namespace tarvik
