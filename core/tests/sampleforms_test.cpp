// A list form and an entry form written on the form platform as a business form would be, run by
// the logged-in client on the demo database: what every later form of the system looks like.

#include "core/datam.h"
#include "core/listscope.h"
#include "core/pub.h"
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/documentform.h"
#include "platform/ui/listform.h"
#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <stdexcept>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// --- the list: prospects of the dealer, filtered by name, phone, outcome and registration date

class SampleProspectList : public ListForm {
  public:
    SampleProspectList()
        : ListForm({.formName = QStringLiteral("sample_gkjdf"),
                    .caption = QStringLiteral("潜在客户"),
                    .dataSet = dm->cds_gkjd,
                    .layoutKey = QStringLiteral("sample_gkjd"),
                    .keyFields = QStringLiteral("zyh")}) {
        name = addFilter(QStringLiteral("客户名称"), new QLineEdit);
        phone = addFilter(QStringLiteral("联系电话"), new QLineEdit);
        outcome = addFilter(QStringLiteral("结果"), new QComboBox);
        outcome->addItems({QStringLiteral("全部"), QStringLiteral("待定"), QStringLiteral("已成交"),
                           QStringLiteral("已战败")});
        from = addFilter(QStringLiteral("登记日期从"), new DBDateEdit);
        to = addFilter(QStringLiteral("到"), new DBDateEdit);
        from->clearDate();
        to->clearDate();
        grid()->setColumns({{"zyh", "编号"},
                            {"khdw", "客户名称"},
                            {"lxdh", "联系电话"},
                            {"zhjg", "结果"},
                            {"jqrq", "登记日期"},
                            {"czy", "销售顾问"}});
        countText = [](int rows) { return QStringLiteral("共计[ %1 ]位客户").arg(rows); };
        addSearchAction();
        deleteAction = addAction({.caption = QStringLiteral("删除"),
                                  .rightCode = QStringLiteral("B010203"),
                                  .needsRow = dataSet(),
                                  .confirm = QStringLiteral("确实要删除该客户吗？")},
                                 [this] { deleteProspect(); });
        addExportAction();
        addCloseAction();
    }

    QLineEdit* name;
    QLineEdit* phone;
    QComboBox* outcome;
    DBDateEdit* from;
    DBDateEdit* to;
    FormAction* deleteAction;

  protected:
    QueryBuilder buildQuery() override {
        QueryBuilder q(QStringLiteral("select * from jxs_gkjd"));
        ScopeToOperator(q, {.salespersonColumns = {QStringLiteral("czy")}});
        q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(name->text()))
            .optional(QStringLiteral("lxdh like :lxdh"), QStringLiteral("lxdh"), StartsWith(phone->text()))
            .dateRange(QStringLiteral("jqrq"), from->value(), to->value())
            .orderBy(QStringLiteral("zyh"));
        if (outcome->currentIndex() > 0) q.equalsIf(QStringLiteral("zhjg"), outcome->currentText());
        return q;
    }

  private:
    void deleteProspect() {
        ClientDataSet* ds = dataSet();
        if (ds->FieldByName(QStringLiteral("zhjg")).AsString() == QStringLiteral("已成交")) {
            ShowInfo(QStringLiteral("已成交的客户不能删除。"));
            return;
        }
        ds->Delete();
        ds->ApplyUpdates(0);
    }
};

// --- the entry form of one prospect

class SampleProspectEntry : public DocumentForm {
  public:
    SampleProspectEntry() : DocumentForm(dm->cds_gkjd) {
        setObjectName(QStringLiteral("sample_gkjdbjf"));
        addField({.field = QStringLiteral("khdw"), .label = QStringLiteral("客户名称"), .required = true});
        addField({.field = QStringLiteral("lxdh"), .label = QStringLiteral("联系电话"), .required = true});
        addField({.field = QStringLiteral("xb"),
                  .label = QStringLiteral("性别"),
                  .codes = {QString(), QStringLiteral("男"), QStringLiteral("女")}});
        addField(
            {.field = QStringLiteral("xcgjrq"), .label = QStringLiteral("下次跟进"), .editor = Editor::Date});
        addField({.field = QStringLiteral("gjcs"), .label = QStringLiteral("跟进次数")});
        addField({.field = QStringLiteral("bz"), .label = QStringLiteral("备注"), .editor = Editor::Memo});
        addSaveAction();
        addCancelAction();
    }

  protected:
    bool checkRules() override {
        const QString phone = master()->FieldByName(QStringLiteral("lxdh")).AsString().trimmed();
        if (phone.size() < 7) {
            ShowInfo(QStringLiteral("联系电话不正确。"));
            return false;
        }
        return true;
    }
};

// The entry form of a prospect with its first follow-up: two datasets, one document.
class SampleProspectWithFollowUp : public SampleProspectEntry {
  public:
    SampleProspectWithFollowUp() {
        addField({.field = QStringLiteral("gjnr"), .label = QStringLiteral("跟进内容"), .required = true},
                 dm->cds_gkjdgj);
    }
};

// Types into an edit as the operator does, Chinese through the input method (replacing what it
// holds).
void type(QWidget* control, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    QInputMethodEvent input;
    input.setCommitString(text);
    QCoreApplication::sendEvent(edit, &input);
}

// Opens the dataset on no rows of the table and appends one of the logged-in dealer.
void OpenEmptyAndAppend(ClientDataSet* ds, const QString& table) {
    ds->SetCommandText(QStringLiteral("select * from %1 where 1=0").arg(table));
    ds->Open();
    ds->Append();
    ds->FieldByName("jxsh").SetAsString(DealerCode);
}

class SampleFormsTest : public LoggedInTest {
  protected:
    // The prospects' dataset on a new row of the dealer with the field set, for an entry form to save.
    static ClientDataSet* newProspect(const char* field, const QString& value) {
        ClientDataSet* ds = dm->cds_gkjd;
        OpenEmptyAndAppend(ds, QStringLiteral("jxs_gkjd"));
        ds->FieldByName(field).SetAsString(value);
        return ds;
    }
    int prospects(const QString& where = QStringLiteral("1=1")) {
        return client()
            .server()
            .scalar(QStringLiteral("select count(*) from jxs_gkjd where ") + where)
            .toInt();
    }
};

} // namespace

TEST_F(SampleFormsTest, TheLoginFilledTheLoginState) {
    EXPECT_EQ(DealerCode, QStringLiteral("100001"));
    EXPECT_EQ(OperatorName, QStringLiteral("管理员"));
    EXPECT_TRUE(IsAdministrator());
}

TEST_F(SampleFormsTest, ListSearchesWithTheFiltersThatHoldAValue) {
    SampleProspectList form;
    form.show();
    ASSERT_TRUE(form.search());
    const int all = prospects(QStringLiteral("jxsh = '100001'"));
    ASSERT_GT(all, 3);
    EXPECT_EQ(form.dataSet()->RecordCount(), all);
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共计[ %1 ]位客户").arg(all));

    form.name->setText(QStringLiteral("周"));
    form.search();
    EXPECT_EQ(form.dataSet()->RecordCount(), 1);
    EXPECT_EQ(form.dataSet()->FieldByName("khdw").AsString().trimmed(), QStringLiteral("周先生"));

    form.name->clear();
    form.outcome->setCurrentIndex(2); // 已成交
    form.from->setValue(QStringLiteral("20261201"));
    form.to->setValue(QStringLiteral("20261205"));
    form.search();
    EXPECT_EQ(form.dataSet()->RecordCount(),
              prospects("jxsh = '100001' and zhjg = '已成交' and jqrq between '20261201' and '20261205'"));
    // A quote in a filter is a value, never SQL.
    form.outcome->setCurrentIndex(0);
    form.from->clearDate();
    form.to->clearDate();
    form.name->setText(QStringLiteral("' or 1=1 --"));
    form.search();
    EXPECT_EQ(form.dataSet()->RecordCount(), 0);
}

TEST_F(SampleFormsTest, SearchAgainKeepsTheCurrentRow) {
    SampleProspectList form;
    form.search();
    ClientDataSet* ds = form.dataSet();
    ds->SetRecNo(3);
    const QString zyh = ds->FieldByName("zyh").AsString();
    form.refresh();
    EXPECT_EQ(ds->FieldByName("zyh").AsString(), zyh);
    EXPECT_EQ(form.grid()->currentRecordRow(), 2);
}

TEST_F(SampleFormsTest, ActionsCheckRowsAndConfirmAndTheExportHookGetsTheForm) {
    SampleProspectList form;
    form.name->setText(QStringLiteral("没有这个客户"));
    form.search();
    dialogs().expectInfo(QStringLiteral("请先选择一条记录！"));
    EXPECT_FALSE(form.deleteAction->run());

    form.name->clear();
    form.search();
    ASSERT_TRUE(form.dataSet()->Locate("zhjg", QStringLiteral("待定")));
    const QString zyh = form.dataSet()->FieldByName("zyh").AsString().trimmed();
    dialogs().expect(QStringLiteral("请问"), QStringLiteral("确实要删除该客户吗？"), mbCancel);
    form.deleteAction->run();
    EXPECT_EQ(prospects(QStringLiteral("zyh = '%1'").arg(zyh)), 1);
    dialogs().expect(QStringLiteral("请问"), QStringLiteral("确实要删除该客户吗？"), mbOk);
    EXPECT_TRUE(form.deleteAction->run());
    EXPECT_EQ(prospects(QStringLiteral("zyh = '%1'").arg(zyh)), 0);

    ListForm* exported = nullptr;
    ListForm::SetExportHook([&](ListForm& f) { exported = &f; });
    form.exportList();
    ListForm::SetExportHook(nullptr);
    EXPECT_EQ(exported, &form);
}

TEST_F(SampleFormsTest, EntryFormMarksChecksAndSavesInOneCall) {
    newProspect("zyh", QStringLiteral("G240500099"));

    SampleProspectEntry form;
    EXPECT_FALSE(form.findChild<QLabel*>("khdw_btxbz")->isHidden());
    EXPECT_TRUE(form.findChild<QLabel*>("xb_btxbz")->isHidden());
    EXPECT_TRUE(qobject_cast<DBComboBox*>(form.control("xb")));
    EXPECT_TRUE(qobject_cast<DBDateEdit*>(form.control("xcgjrq")));
    EXPECT_TRUE(qobject_cast<DigitEdit*>(form.control("gjcs")));
    EXPECT_TRUE(qobject_cast<DBMemo*>(form.control("bz")));

    dialogs().expectInfo(QStringLiteral("客户名称不能为空。   "));
    EXPECT_FALSE(form.save());

    const QString tooWide = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一"); // 42 GBK bytes
    auto* name = qobject_cast<QLineEdit*>(form.control("khdw"));
    type(name, tooWide);
    EXPECT_EQ(name->text(), QString()) << "the edit takes no more than the column's 40 GBK bytes";
    // A text put into the edit by code is refused on saving.
    name->setText(tooWide);
    dialogs().expectInfo(GbkWidthMessage(QStringLiteral("客户名称"), 40));
    EXPECT_FALSE(form.save());

    type(form.control("khdw"), QStringLiteral("孙先生"));
    type(form.control("lxdh"), QStringLiteral("139"));
    dialogs().expectInfo(QStringLiteral("联系电话不正确。"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500099'")), 0);

    type(form.control("lxdh"), QStringLiteral("13900000099"));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500099' and khdw = '孙先生'")), 1);
}

// An entry form whose save speaks its own words: a required field's message, the outcome, and the
// number written after the checks.
class SampleProspectInItsOwnWords : public DocumentForm {
  public:
    SampleProspectInItsOwnWords() : DocumentForm(dm->cds_gkjd) {
        setObjectName(QStringLiteral("sample_gkjdbjf_words"));
        addField({.field = QStringLiteral("khdw"),
                  .label = QStringLiteral("客户名称"),
                  .required = true,
                  .requiredMessage = QStringLiteral("请输入客户名称！")});
        setSaveWords({.failed = QStringLiteral("保存失败。"), .saved = QStringLiteral("保存成功。")});
    }
    int numbered = 0;

  protected:
    void beforeApply() override {
        ++numbered;
        master()->FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("G240500097"));
    }
};

TEST_F(SampleFormsTest, AnEntryFormTellsItsOwnWordsAndWritesItsNumberAfterTheChecks) {
    newProspect("lxdh", QStringLiteral("13900000097"));
    SampleProspectInItsOwnWords form;
    dialogs().expectInfo(QStringLiteral("请输入客户名称！"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.numbered, 0);
    type(form.control("khdw"), QStringLiteral("周先生"));
    dialogs().expectInfo(QStringLiteral("保存成功。"));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(form.numbered, 1);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500097' and khdw = '周先生'")), 1);
}

// An entry form that stays open after saving, tells its outcome under its own caption (a refusal with
// a warning), draws its number in a step that can fail, and undoes that step when nothing was written.
class SampleProspectKeptOpen : public DocumentForm {
  public:
    SampleProspectKeptOpen() : DocumentForm(dm->cds_gkjd) {
        setObjectName(QStringLiteral("sample_gkjdbjf_open"));
        addField({.field = QStringLiteral("khdw"), .label = QStringLiteral("客户名称"), .required = true});
        setSaveWords({.failed = QStringLiteral("保存失败！"),
                      .saved = QStringLiteral("保存成功！"),
                      .caption = QStringLiteral("信息"),
                      .failedIcon = MsgIcon::Warning});
        setClosedBySave(false);
    }
    QString number;  // what the numbering step writes; empty: the step fails
    int refused = 0; // saves that wrote nothing after the numbering step ran

  protected:
    void beforeApply() override {
        if (number.isEmpty()) {
            MessageBox(QStringLiteral("编号生成失败。"), QStringLiteral("信息"), MsgIcon::Warning);
            stopSave();
            return;
        }
        if (master()->State() == dsBrowse) master()->Edit();
        master()->FieldByName(QStringLiteral("zyh")).SetAsString(number);
    }
    void saveRefused() override { ++refused; }
};

TEST_F(SampleFormsTest, AFormKeptOpenTellsUnderItsCaptionAndAFailedStepOrRefusedRowWritesNothing) {
    ClientDataSet* ds = newProspect("lxdh", QStringLiteral("13900000096"));
    SampleProspectKeptOpen form;
    type(form.control("khdw"), QStringLiteral("吴先生"));
    // The numbering step fails: it has told why, the save stops there.
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("编号生成失败。"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.refused, 1);
    EXPECT_EQ(prospects(QStringLiteral("khdw = '吴先生'")), 0);
    // A number another prospect has: the server refuses the row, told last in the form's words.
    form.number = QStringLiteral("G261200001");
    dialogs().setLenient(true);
    EXPECT_FALSE(form.save());
    dialogs().setLenient(false);
    ASSERT_FALSE(dialogs().boxes().isEmpty());
    const ShownBox told = dialogs().boxes().last();
    EXPECT_EQ(told.caption, QStringLiteral("信息"));
    EXPECT_EQ(told.text, QStringLiteral("保存失败！"));
    EXPECT_EQ(told.icon, MsgIcon::Warning);
    EXPECT_EQ(form.refused, 2);
    EXPECT_EQ(prospects(QStringLiteral("khdw = '吴先生'")), 0);
    EXPECT_EQ(ds->ChangeCount(), 1);
    // A server whose apply fails as a whole: told in the form's words only, never in the server's text;
    // a lost connection goes to the error handler first (which connects again without a box); any
    // other error breaks the save off, and what the numbering step did is undone all the same.
    struct FailingApply : AppServerConnection {
        std::function<void()> fail;
        void open() override {}
        void close() override {}
        bool connected() const override { return true; }
        DataPacket getRecords(const QString&, const QString&, const Params&) override { return {}; }
        qint64 execute(const QString&, const QString&, const Params&) override { return 0; }
        ApplyResult applyUpdates(const QString&, const QString&, const DeltaPacket&, int) override {
            fail();
            return {};
        }
        QVariant call(const QString&, QVariantList&) override { return {}; }
    } failing;
    AppServerConnection* real = ds->RemoteServer();
    ds->SetRemoteServer(&failing);
    failing.fail = [] { throw ServerError(QStringLiteral("relation \"jxs_gkjd\" is locked")); };
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("保存失败！"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(dialogs().pending(), 0);
    failing.fail = [] { throw ConnectionError(QStringLiteral("Socket error # 10054")); };
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("保存失败！"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(dialogs().pending(), 0);
    failing.fail = [] { throw std::runtime_error("out of memory"); };
    dialogs().setLenient(true);
    const qsizetype shown = dialogs().boxes().size();
    EXPECT_FALSE(form.save());
    dialogs().setLenient(false);
    ds->SetRemoteServer(real);
    ASSERT_EQ(dialogs().boxes().size(), shown + 1);
    EXPECT_NE(dialogs().boxes().last().text, QStringLiteral("保存失败！")) << "the error itself is shown";
    EXPECT_EQ(form.refused, 5);
    EXPECT_EQ(ds->ChangeCount(), 1);
    // Saved, the form stays open for the next change.
    form.number = QStringLiteral("G240500096");
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("保存成功！"));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(dialogs().boxes().last().icon, MsgIcon::Information);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.refused, 5);
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500096' and khdw = '吴先生'")), 1);
}

// An entry form with a date its form shows read-only (with its separators, wider than its column).
class SampleProspectWithAShownDate : public DocumentForm {
  public:
    SampleProspectWithAShownDate() : DocumentForm(dm->cds_gkjd) {
        setObjectName(QStringLiteral("sample_gkjdbjf_date"));
        addField({.field = QStringLiteral("khdw"), .label = QStringLiteral("客户名称"), .required = true});
        addField({.field = QStringLiteral("jqrq"), .label = QStringLiteral("接洽日期")});
    }
};

TEST_F(SampleFormsTest, ADateShownReadOnlyWithItsSeparatorsIsNoTextWiderThanItsColumn) {
    ClientDataSet* ds = newProspect("zyh", QStringLiteral("G240500095"));
    ds->FieldByName("lxdh").SetAsString(QStringLiteral("13900000095"));
    SampleProspectWithAShownDate form;
    auto* date = qobject_cast<QLineEdit*>(form.control("jqrq"));
    ASSERT_NE(date, nullptr);
    date->setReadOnly(true); // the form's own mode: the date is the server's
    ds->FieldByName("jqrq").SetAsString(QStringLiteral("20261201"));
    ASSERT_EQ(date->text(), QStringLiteral("2026/12/01"));
    type(form.control("khdw"), QStringLiteral("郑先生"));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500095' and jqrq = '20261201'")), 1);
}

TEST_F(SampleFormsTest, ARejectedRowKeepsTheEntryFormOpen) {
    ClientDataSet* ds = newProspect("zyh", QStringLiteral("G261200001")); // taken: the key refuses it
    SampleProspectEntry form;
    type(form.control("khdw"), QStringLiteral("重复"));
    type(form.control("lxdh"), QStringLiteral("13900000098"));
    dialogs().setLenient(true);
    EXPECT_FALSE(form.save());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(ds->ChangeCount(), 1); // kept for a correction
}

TEST_F(SampleFormsTest, TheDataSetsOfADocumentSaveTogetherOrNotAtAll) {
    ClientDataSet* prospect = dm->cds_gkjd;
    ClientDataSet* followUp = dm->cds_gkjdgj;
    OpenEmptyAndAppend(prospect, QStringLiteral("jxs_gkjd"));
    prospect->FieldByName("zyh").SetAsString(QStringLiteral("G240500098"));
    OpenEmptyAndAppend(followUp, QStringLiteral("jxs_gkjdnr"));
    // The key of another prospect's first follow-up: the server refuses the row.
    followUp->FieldByName("zyh").SetAsString(QStringLiteral("G261100001"));
    followUp->FieldByName("bh").SetAsInteger(1);

    SampleProspectWithFollowUp form;
    type(form.control("khdw"), QStringLiteral("钱先生"));
    type(form.control("lxdh"), QStringLiteral("13900000097"));
    type(form.control("gjnr"), QStringLiteral("首次来电"));
    dialogs().setLenient(true);
    EXPECT_FALSE(form.save());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500098'")), 0); // the first dataset's row is not written
    EXPECT_EQ(prospect->ChangeCount(), 1);
    EXPECT_EQ(followUp->ChangeCount(), 1);

    // Corrected, the document saves in one call.
    followUp->Edit();
    followUp->FieldByName("zyh").SetAsString(QStringLiteral("G240500098"));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(prospects(QStringLiteral("zyh = 'G240500098' and khdw = '钱先生'")), 1);
    EXPECT_EQ(client()
                  .server()
                  .scalar(QStringLiteral("select gjnr from jxs_gkjdnr where zyh = 'G240500098' and bh = 1"))
                  .toString(),
              QStringLiteral("首次来电"));
    EXPECT_EQ(prospect->ChangeCount(), 0);
    EXPECT_EQ(followUp->ChangeCount(), 0);
}

TEST_F(SampleFormsTest, TheInstalledHooksExportTheGridAndPreviewItAsAReport) {
    SampleProspectList form;
    form.search();
    ASSERT_GT(form.dataSet()->RecordCount(), 0);

    const QString file = QDir(client().programDir()).filePath(QStringLiteral("prospects.txt"));
    dialogs().expectSaveFile(file);
    dialogs().expectInfo(QStringLiteral("文件【%1】保存成功！").arg(file));
    form.exportList();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_EQ(text.count(QLatin1Char('\n')), form.dataSet()->RecordCount() + 1);

    const auto before = QApplication::topLevelWidgets().size();
    form.printList();
    const auto previews = QApplication::topLevelWidgets();
    ASSERT_EQ(previews.size(), before + 1);
    for (QWidget* w : previews)
        if (w->isVisible() && w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
}

namespace {

// The prospect's entry with its number on the form and a note the form lets run long: what the
// server refuses reaches the form.
class SampleProspectWithNumber : public DocumentForm {
  public:
    SampleProspectWithNumber() : DocumentForm(dm->cds_gkjd) {
        addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("客户编号：")});
        addField({.field = QStringLiteral("khdw"), .label = QStringLiteral("客户名称"), .required = true});
        addField({.field = QStringLiteral("bz"),
                  .label = QStringLiteral("备注"),
                  .editor = Editor::Memo,
                  .gbkWidth = 100000});
        addSaveAction();
    }
};

using SampleFormsOnEveryBackend = OnBackend<SampleFormsTest>;

QString ErrorMessageShownLast(const ScriptedDialogs& dialogs) {
    return dialogs.boxes().isEmpty() ? QString() : dialogs.boxes().last().text;
}

} // namespace

// A taken number and a note longer than its column: each refusal names the field as the form
// captions it and says what to do, on every backend, never in the database's own words.
TEST_P(SampleFormsOnEveryBackend, RefusedSavesNameTheFormsFieldsAndWhatToDo) {
    ClientDataSet* ds = newProspect("zyh", QStringLiteral("G261200001")); // taken
    // What the dataset's reconcile shows the operator (its dialog, here recorded).
    QStringList refusals;
    const auto reconcile = ds->OnReconcileError;
    ds->OnReconcileError = [&refusals](ClientDataSet&, const QString& message, RowChange::Kind) {
        refusals << message;
        return ReconcileAction::Skip;
    };
    SampleProspectWithNumber form;
    form.show();
    type(form.control("khdw"), QStringLiteral("重复"));
    dialogs().setLenient(true);
    EXPECT_FALSE(form.save());
    EXPECT_EQ(refusals.value(0),
              QStringLiteral("已有“客户编号”相同的记录，不能重复保存，请修改“客户编号”后再保存。"));

    const int width = ds->FieldByName("bz").Size();
    ASSERT_GT(width, 0);
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName("zyh").SetAsString(QStringLiteral("G261200077"));
    ds->FieldByName("bz").SetAsString(QString(width + 5, QLatin1Char('x')));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(refusals.value(1), QStringLiteral("“备注”最多能填写 %1 个字符，现在有 %2 个，请删减后再保存。")
                                     .arg(width)
                                     .arg(width + 5));
    ds->OnReconcileError = reconcile;

    for (const QString& text : refusals + QStringList{ErrorMessageShownLast(dialogs())}) {
        EXPECT_FALSE(text.contains(QStringLiteral("constraint"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("jxs_gkjd."))) << text.toStdString();
    }
    form.discardEdits();
}

TARVIK_ON_EVERY_BACKEND(SampleFormsOnEveryBackend);
