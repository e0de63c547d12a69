// The rectification notices: the dealer's released notices by date and status, the items' "after"
// photographs (2,048,000 bytes at most, a cleared one kept as "0xffff"), the item form's local save,
// the notice's save marking it rectified (also from "审核未通过"), and a failing item row writing
// nothing of the notice (through the socket).
#include "core/datam.h"
#include "organisation/fed.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "prospects/prospectcolumns.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests open a notice from a searched list, work on its items in a second modal form nested in
// the first, and then compare the client's rows with the server's tables. Two aliases run the same
// fixture on the database backends and through the socket.
class Rectification : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // N1, N2 and N3 are the dealer's released notices with the statuses '1', '5' and '4'. N0
        // has status '0' and N9 belongs to another dealer, so neither may turn up in a search. N1
        // gets two items, which the stepping and painting checks count on.
        exec(QStringLiteral(
            "delete from jxszgml; delete from jxszgnr; "
            "insert into jxszgml (jxsh, zyh, qy, lx, zgtzsj, dwmc, dwxz, zt, shsj3) values "
            "('100001', 'N1', '华东', '1', '20261205', '本店', '1', '1', null), "
            "('100001', 'N2', '华东', '2', '20261101', '本店', '2', '5', '20261120'), "
            "('100001', 'N3', '华东', '1', '20261210', '本店', '1', '4', '20261215'), "
            "('100001', 'N0', '华东', '1', '20261210', '本店', '1', '0', null), "
            "('100002', 'N9', '华东', '1', '20261210', '别家', '1', '1', null); "
            "insert into jxszgnr (zyh, zgx, zgcs, zgqx, sfzg) values "
            "('N1', '地面', '换砖', '20261220', '1'), ('N1', '桌椅', '更换', '20261231', '2'), "
            "('N2', '标识', '更新', '20261130', null), ('N3', '灯箱', '修理', '20261230', '1')"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // A JPEG file of exactly `size` bytes (a small picture followed by padding, which readers skip).
    QString jpegOf(qint64 size, const char* name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        // The padding fills the difference between the wanted size and the encoded picture, so
        // size must be at least the length of that small JPEG.
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        const QString path = dir_.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Walking the rows moves the dataset's current row to the end, so a caller that needs a
    // certain notice has to locate it again. The numbers are sorted, which keeps the comparison
    // independent of the order the server returns.
    static QStringList numbers(ClientDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "zyh");
        out.sort();
        return out;
    }
    // Opens notice `zyh` from a searched list and runs the script on the notice form.
    void withNotice(Tjxszgml_f& list, const char* zyh, const std::function<void(Tfed_f&)>& script) {
        // The list must have been searched before, or there is no row to locate. If the notice is
        // missing, the helper returns without running the script.
        ASSERT_TRUE(dm->cds_jxszgml->Locate(QStringLiteral("zyh"), QLatin1String(zyh), {}));
        dialogs().expectModal(QStringLiteral("fed_f"), [&](QDialog& d) { script(static_cast<Tfed_f&>(d)); });
        list.OpenAction->run();
    }
    QTemporaryDir dir_;
};

using RectificationOnBackend = OnBackend<Rectification>;
using RectificationOverSocket = OverSocket<RectificationOnBackend>;

} // namespace

TEST_F(Rectification, TheDealersReleasedNoticesByDateAndStatus) {
    Tjxszgml_f list;
    EXPECT_FALSE(dm->cds_jxszgml->Active()) << "nothing is searched until 检索";
    // The date ranges stay at the form's initial values. The notice dates leave out N2 of 1
    // November. The review dates leave N3 alone: N1 has no review date, and N2's 20 November lies
    // outside the range. In the last row both filters work together, as N3 passes the dates but
    // not the status.
    const struct {
        bool noticeDates;
        bool reviewDates;
        const char* status;
        QStringList found;
    } cases[] = {
        {false, false, "全部", {"N1", "N2", "N3"}},
        {true, false, "全部", {"N1", "N3"}},
        {false, true, "全部", {"N3"}},
        {false, false, "审核未通过", {"N2"}},
        {true, false, "已通知", {"N1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The list is reused, so each case sets both date boxes and the status; otherwise a filter
        // of the previous case would carry over.
        list.NoticeDates->enabled->setChecked(c.noticeDates);
        list.ReviewDates->enabled->setChecked(c.reviewDates);
        list.StatusBox->setCurrentText(S(c.status));
        list.SearchAction->run();
        EXPECT_EQ(numbers(dm->cds_jxszgml), c.found);
        EXPECT_EQ(list.countLabel()->text(), S("共检索到【%1】条整改通知！").arg(c.found.size()));
        EXPECT_TRUE(list.OpenAction->isEnabled());
    }
    // None of the seeded notices is expected under this status, and with an empty result there is
    // nothing to open.
    list.StatusBox->setCurrentText(S("已验收"));
    list.SearchAction->run();
    EXPECT_FALSE(list.OpenAction->isEnabled());
}

TEST_F(Rectification, AnAcceptedNoticeShowsItsRemarksAndCannotBeSaved) {
    Tjxszgml_f list;
    list.SearchAction->run();
    // N3 has status '4', which locks the notice and brings the memo2 column into the grid; N1 with
    // status '1' shows the opposite in both.
    withNotice(list, "N3", [](Tfed_f& notice) {
        EXPECT_EQ(notice.StatusLabel->text(), S("审核已通过"));
        EXPECT_FALSE(notice.SaveAction->isEnabled());
        EXPECT_TRUE(notice.ItemGrid->visibleFieldNames().contains(QStringLiteral("memo2")));
        EXPECT_TRUE(notice.SalesRadio->isChecked());
        notice.reject();
    });
    withNotice(list, "N1", [](Tfed_f& notice) {
        EXPECT_TRUE(notice.SaveAction->isEnabled());
        EXPECT_FALSE(notice.ItemGrid->visibleFieldNames().contains(QStringLiteral("memo2")));
        // 是否整改 "√" for "1" only; 序号 the place in the notice, red on the focused current row
        const auto painted = [&](const char* field, int row, const QVariant& value, bool current) {
            CellStyle style;
            const CellContext c{.dataSet = *notice.Items,
                                .row = row,
                                .field = notice.Items->FieldByName(QLatin1String(field)),
                                .value = value,
                                .selected = current,
                                .current = current,
                                .focused = current};
            notice.ItemGrid->cellPainter()(c, style);
            return style;
        };
        EXPECT_EQ(painted("sfzg", 0, QStringLiteral("1"), false).text, S("√"));
        EXPECT_EQ(painted("sfzg", 1, QStringLiteral("2"), false).text, QString());
        // The stored value 77 is ignored: row 1, counted from 0, is painted as "2".
        EXPECT_EQ(painted("zgxh", 1, 77, false).text, QStringLiteral("2"));
        EXPECT_EQ(painted("zgxh", 1, 77, false).foreground, QColor(Qt::darkGreen));
        EXPECT_EQ(painted("zgxh", 0, 76, true).foreground, QColor(Qt::red));
        notice.reject();
    });
}

TEST_F(Rectification, AfterPhotosAreChosenWithinTheLimitClearedAndSavedWithTheNotice) {
    Tjxszgml_f list;
    list.SearchAction->run();
    // The two files differ by a single byte, one at the limit and one over it.
    const QString fits = jpegOf(2048000, "fits.jpg"), tooLarge = jpegOf(2048001, "large.jpg");
    withNotice(list, "N1", [&](Tfed_f& notice) {
        dialogs().expectModal(QStringLiteral("jxszgzp_f"), [&](QDialog& d) {
            auto& item = static_cast<Tjxszgzp_f&>(d);
            EXPECT_TRUE(item.SaveAction->isEnabled());
            EXPECT_TRUE(item.YesRadio->isChecked());
            item.Photos->choose(0); // a "before" photograph is never chosen: no dialog
            dialogs().expectOpenFile(tooLarge);
            dialogs().expect(S("警告信息"), S("选中的JPG文件大于2M，请处理后再上传。             "));
            // Slots 2 and 3 belong to the columns zp3 and zp4. The refused file must leave the
            // slot empty, which is why the large one is tried first.
            item.Photos->choose(2);
            EXPECT_TRUE(item.Photos->picture(2).isNull());
            dialogs().expectOpenFile(fits);
            item.Photos->choose(2);
            EXPECT_FALSE(item.Photos->picture(2).isNull());
            // The length is exactly that of the file, padding included, so a JPEG within the limit
            // is kept byte for byte and not encoded again.
            EXPECT_EQ(notice.Items->FieldByName(QStringLiteral("zp3")).Value().toByteArray().size(), 2048000);
            // Slot 3 held no picture yet, and clearing it writes the mark all the same.
            item.Photos->clear(3);
            EXPECT_EQ(notice.Items->FieldByName(QStringLiteral("zp4")).AsString(), QStringLiteral("0xffff"));
            dialogs().expectInfo(S("信息保存成功。"));
            item.SaveItem();
            EXPECT_TRUE(item.ChangeAction->isEnabled()) << "the notice is at 已通知";
            // This expectation is left open on purpose. The first choose(3) must not use it up,
            // hence the count of 1, and the second one, after ChangeItem, takes it.
            dialogs().expectOpenFile(fits); // not asked: the item is read-only until 修改
            item.Photos->choose(3);
            EXPECT_EQ(dialogs().pending(), 1);
            item.ChangeItem();
            item.Photos->choose(3);
            EXPECT_FALSE(item.Photos->picture(3).isNull());
            // Cleared once more, so that zp4 goes to the server with the mark and not with the
            // picture just chosen.
            item.Photos->clear(3);
            // N1 has two items: the first Move reaches the second item silently, and the next one
            // finds no further item and gives this message.
            dialogs().expectInfo(S("已经是最后一张。"));
            item.Move(true);
            item.Move(true);
            d.reject();
        });
        notice.OpenItem();
        dialogs().expectInfo(S("信息保存成功。"));
        // The item form saved locally; this action sends the item rows together with the notice
        // and moves it to 已整改.
        notice.SaveAction->run();
        EXPECT_FALSE(notice.SaveAction->isEnabled());
        EXPECT_EQ(notice.StatusLabel->text(), S("已整改"));
        notice.reject();
    });
    // Status '2', the operator's name and the day 20261217 are joined with bars, so one comparison
    // covers the three columns the save has to fill.
    EXPECT_EQ(
        text(QStringLiteral("select zt || '|' || xsfwfzr || '|' || shsj1 from jxszgml where zyh = 'N1'")),
        S("2|管理员|20261217"));
    // The length is taken on the server, which shows that the large picture was not cut on its
    // way.
    EXPECT_EQ(count(QStringLiteral("select length(zp3) from jxszgnr where zyh = 'N1' and zgx = '地面'")),
              2048000);
    EXPECT_EQ(text(QStringLiteral("select zp4 from jxszgnr where zyh = 'N1' and zgx = '地面'")),
              QStringLiteral("0xffff"));

    // reopened: the cleared slot stays empty
    list.SearchAction->run();
    // The search before this reloaded the rows, so the pictures shown come from the server. Slot 3
    // must treat the stored mark as no picture.
    withNotice(list, "N1", [&](Tfed_f& notice) {
        dialogs().expectModal(QStringLiteral("jxszgzp_f"), [](QDialog& d) {
            auto& item = static_cast<Tjxszgzp_f&>(d);
            EXPECT_FALSE(item.Photos->picture(2).isNull());
            EXPECT_TRUE(item.Photos->picture(3).isNull());
            d.reject();
        });
        notice.OpenItem();
        notice.reject();
    });
}

TEST_F(Rectification, ANoticeRefusedOnReviewIsRectifiedAgain) {
    Tjxszgml_f list;
    list.SearchAction->run();
    // No item is opened here: saving the notice is enough to take it from '5' back to '2'.
    withNotice(list, "N2", [this](Tfed_f& notice) {
        EXPECT_EQ(notice.StatusLabel->text(), S("审核未通过"));
        dialogs().expectInfo(S("信息保存成功。"));
        notice.SaveAction->run();
        notice.reject();
    });
    EXPECT_EQ(text(QStringLiteral("select zt from jxszgml where zyh = 'N2'")), QStringLiteral("2"));
}

TEST_P(RectificationOverSocket, AFailingItemRowWritesNothingOfTheNotice) {
    // The failure is set on the item table alone. The notice's own row could still be written,
    // which is what makes its unchanged status below worth checking.
    InjectFailure(client().server(), GetParam(), "update", "jxszgnr");
    Tjxszgml_f list;
    list.SearchAction->run();
    withNotice(list, "N1", [this](Tfed_f& notice) {
        dialogs().expectModal(QStringLiteral("jxszgzp_f"), [](QDialog& d) {
            auto& item = static_cast<Tjxszgzp_f&>(d);
            // Clearing the slot changes zp3, and without a changed item row the save would send no
            // update that could fail.
            item.Photos->clear(2);
            d.reject();
        });
        notice.OpenItem();
        dialogs().setLenient(true); // the server's own message comes first
        notice.SaveAction->run();
        dialogs().setLenient(false);
        EXPECT_EQ(dialogs().texts().last(), S("信息保存失败，请重试。"));
        // The action has to stay enabled, because the changes are still held on the client and may
        // be sent again.
        EXPECT_TRUE(notice.SaveAction->isEnabled());
        // After a failed save the edits count as unsaved, so leaving asks first; the answer given
        // is Yes.
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        notice.reject();
    });
    // Status '1' shows that the notice's row was undone together with the failing item, so the
    // rows are stored as one unit.
    EXPECT_EQ(text(QStringLiteral("select zt from jxszgml where zyh = 'N1'")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxszgnr where zp3 is not null")), 0);
}

// A TEST_P has no instances by itself; this line creates them for the backends.
TARVIK_ON_EVERY_BACKEND(RectificationOverSocket);
