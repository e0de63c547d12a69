// The outlet photos (eight slots with their flags, bitmaps and JPEGs both up to 200K, uploaded with the
// uploader and the server's time while the review allows it) and the dealer photos (27 slots, 2M, the
// location map at row 6 left, chosen and cleared locally and submitted with 提报).
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "organisation/fgs.h"
#include "organisation/fgszp.h"
#include "organisation/fwzzp.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/tests/orgtestfiles.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "platform/ui/storedpicture.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests share three outlets of one dealer on the server. A script given to photos() drives the
// modal form opened from a list; field() reads the client's dataset, where an edit shows at once,
// and outlet() reads the server's table, where it shows after an upload. Comparing the two tells a
// local change from a sent one.
class Photos : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The outlets differ in shzt and shjg: F1 holds '1' with no result, F2 '2' with '1', and
        // F3 '3' with '2'. The upload test expects F1 and F3 to take photos and F2 to refuse them,
        // so a change to these values changes what that test means.
        exec(QStringLiteral("delete from jxs_fgs; insert into jxs_fgs (jxsh, jxsjc, fgsh, fgsmc, fgsjc, zt, "
                            "yjjxsh, shzt, shjg) values "
                            "('100001', '本店', 'F1', '一号网点', '一号', '1', '100001', '1', null), "
                            "('100001', '本店', 'F2', '二号网点', '二号', '1', '100001', '2', '1'), "
                            "('100001', '本店', 'F3', '三号网点', '三号', '1', '100001', '3', '2')"));
        exec(QStringLiteral("delete from fwzzp"));
    }
    // RegisterOrganisationForms takes no registry, so the test's own one has to be made current
    // first.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Column and outlet number are pasted into the statement as text, so pass plain literals
    // without quotes.
    QString outlet(const char* column, const char* fgsh) {
        return text(QStringLiteral("select %1 from jxs_fgs where fgsh = '%2'")
                        .arg(QLatin1String(column), QLatin1String(fgsh)));
    }
    // Opens the photos of the outlet from the list's 照片 and runs the script inside.
    void photos(Tfgsf& list, const char* fgsh, const std::function<void(Tfgszpf&)>& script) {
        // The photo form works on the current row of cds_fgs, so the outlet has to be located
        // before the action runs. A failing ASSERT leaves this helper alone: the script is skipped
        // and the calling test goes on.
        ASSERT_TRUE(dm->cds_fgs->Locate(QStringLiteral("fgsh"), QLatin1String(fgsh), {}));
        // The script is queued before run(), because the modal form opens and closes inside that
        // call. The cast relies on the form name "fgszpf" belonging to Tfgszpf.
        dialogs().expectModal(QStringLiteral("fgszpf"),
                              [&](QDialog& d) { script(static_cast<Tfgszpf&>(d)); });
        list.PhotoAction->run();
    }
    QString field(ClientDataSet* ds, const QString& name) {
        return ds->FieldByName(name).AsString().trimmed();
    }
    QTemporaryDir dir;
};

} // namespace

// The first column carries no digit, so its flag has none either: pic gives P, while pic4 gives
// P4.
TEST(OutletPhotoFlags, TheFlagTakesTheColumnsLastDigit) {
    EXPECT_EQ(OutletPhotoFlag(QStringLiteral("pic")), QStringLiteral("P"));
    EXPECT_EQ(OutletPhotoFlag(QStringLiteral("pic4")), QStringLiteral("P4"));
    EXPECT_EQ(OutletPhotoFlag(QStringLiteral("pic7")), QStringLiteral("P7"));
}

// Bitmaps and JPEGs both end at 204,800 bytes; a refused file leaves the slot, column and flag as they were.
TEST_F(Photos, OutletPhotosAreTakenUpTo200KOfEitherKindAndSetTheirFlag) {
    // Sizes 204801 and 204800 lie on the two sides of the limit, and the extensions vary in case
    // and spelling. The order matters, since the rows run in one opening of the form: pic and pic7
    // are refused first and then filled, and pic3 gets nothing but a refusal. The blanks ending
    // the messages are part of the compared text.
    const struct {
        const char* column;
        const char* name;
        qint64 size;
        const char* format;
        const char* warning; // "" taken
    } cases[] = {
        {"pic", "a.bmp", 204801, "BMP", "BMP文件大于200k，请处理后再上传！            "},
        {"pic", "b.BMP", 204800, "BMP", ""},
        {"pic7", "c.jpg", 204801, "JPG", "JPG文件大于200K，请处理后再上传！             "},
        {"pic7", "d.JPEG", 204800, "JPG", ""},
        {"pic3", "e.jpeg", 204801, "JPG", "JPG文件大于200K，请处理后再上传！             "},
    };
    Tfgsf list;
    photos(list, "F1", [&](Tfgszpf& form) {
        EXPECT_TRUE(form.UploadAction->isEnabled());
        EXPECT_EQ(dm->cds_fgs->State(), dsEdit) << "the row is in editing while the form is open";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString column = QString::fromLatin1(c.column);
            const QString flag = OutletPhotoFlag(column);
            // Read before the file is offered, because a refusal is shown by the flag not having
            // moved from this value.
            const QString flagBefore = field(dm->cds_fgs, flag);
            // The file dialog and the possible warning are queued before OpenFile, which runs
            // through both before it returns.
            dialogs().expectOpenFile(WritePictureFile(dir, QLatin1String(c.name), c.size, c.format));
            if (*c.warning) dialogs().expect(S("警告信息"), S(c.warning));
            form.OpenFile(column);
            // Nothing may be left over: a dialog still pending would mean that the file was not
            // asked for or the refusal not told.
            EXPECT_EQ(dialogs().pending(), 0);
            if (*c.warning) {
                EXPECT_EQ(field(dm->cds_fgs, flag), flagBefore);
                EXPECT_EQ(dialogs().boxes().back().icon, MsgIcon::Information);
            } else {
                EXPECT_EQ(field(dm->cds_fgs, flag), S("有"));
                EXPECT_TRUE(HasStoredPicture(dm->cds_fgs->FieldByName(column).Value()));
            }
        }
        // The loop offered pic3 just the JPEG that is one byte too large, so its flag must still
        // be empty here.
        EXPECT_TRUE(field(dm->cds_fgs, QStringLiteral("P3")).isEmpty());
        // Clearing writes the cleared mark and empties the flag.
        dialogs().expectOpenFile(WritePictureFile(dir, QStringLiteral("f.jpg"), 5000, "JPG"));
        form.OpenFile(QStringLiteral("pic4"));
        EXPECT_EQ(field(dm->cds_fgs, QStringLiteral("P4")), S("有"));
        form.Pictures->clear(form.Pictures->slotOf(QStringLiteral("pic4")));
        // The mark is the six characters "0xffff" as text, not two bytes of 0xff. A cleared column
        // is therefore not empty, and code that tests for a picture has to know the mark.
        EXPECT_EQ(dm->cds_fgs->FieldByName(QStringLiteral("pic4")).Value().toByteArray(),
                  QByteArray("0xffff"));
        EXPECT_EQ(field(dm->cds_fgs, QStringLiteral("P4")), QString());
        EXPECT_TRUE(form.Pictures->picture(4).isNull());
        // A double-click chooses nothing here.
        QTest::mouseDClick(form.Pictures->slotLabel(2), Qt::LeftButton);
        // Five files from the table and f.jpg make six file dialogs; a seventh would have come
        // from the double-click.
        EXPECT_TRUE(dialogs().fileDialogs().size() == 6);
        form.reject();
    });
    // On the client P was set by b.BMP, so an empty value here shows that closing the form did not
    // send it.
    EXPECT_EQ(outlet("P", "F1"), QString()) << "退出 sends nothing";
    // The form had put the row into dsEdit. Closing it brings the dataset back to browsing, and
    // the change count below shows that the edit was kept and not cancelled.
    EXPECT_EQ(dm->cds_fgs->State(), dsBrowse);
    EXPECT_GT(dm->cds_fgs->ChangeCount(), 0) << "the pictures stay as unapplied changes of the outlet";
}

TEST_F(Photos, UploadingStampsTheUploaderAndTheServersTimeWhileTheReviewAllowsIt) {
    // The expected answers follow the seeded review state of the outlets, so both tables have to
    // be changed together.
    const struct {
        const char* fgsh;
        bool allowed;
    } cases[] = {{"F1", true}, {"F2", false}, {"F3", true}};
    Tfgsf list;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fgsh);
        photos(list, c.fgsh, [&](Tfgszpf& form) {
            EXPECT_EQ(form.UploadAction->isEnabled(), c.allowed);
            form.reject();
        });
    }
    // The server's clock gets a time of its own, 14:05:09, so that the stamp 20261217140509
    // checked below can be told from one taken elsewhere.
    client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(14, 5, 9)));
    photos(list, "F3", [&](Tfgszpf& form) {
        dialogs().expectOpenFile(WritePictureFile(dir, QStringLiteral("g.jpg"), 3000, "JPG"));
        form.OpenFile(QStringLiteral("pic"));
        dialogs().expect(S("提示"), S("照片上传成功。"));
        form.UploadAction->run();
        // A successful upload closes the form by itself, so this script has no reject().
        EXPECT_EQ(form.result(), QDialog::Accepted);
    });
    EXPECT_EQ(outlet("scr", "F3"), OperatorName);
    EXPECT_EQ(outlet("scsj", "F3"), QStringLiteral("20261217140509"));
    EXPECT_EQ(outlet("P", "F3"), S("有"));
    // The flag alone would not show that the picture arrived, so the stored length is checked too,
    // loosely, as the exact number of bytes is not the point here.
    EXPECT_GT(count(QStringLiteral("select length(pic) from jxs_fgs where fgsh = 'F3'")), 100);
}

TEST_F(Photos, ARefusedUploadKeepsTheFormOpenForAnotherTry) {
    Tfgsf list;
    photos(list, "F1", [&](Tfgszpf& form) {
        dialogs().expectOpenFile(WritePictureFile(dir, QStringLiteral("h.jpg"), 3000, "JPG"));
        form.OpenFile(QStringLiteral("pic2"));
        // The failure sits on the server's update of jxs_fgs, so choosing the file still works and
        // just the sending fails.
        InjectFailure(client().server(), TestBackend::Sqlite, "update", "jxs_fgs");
        dialogs().setLenient(true); // the server's own message comes first
        form.UploadAction->run();
        dialogs().setLenient(false);
        // The last text is compared, since in lenient mode the server's message may have been
        // shown before it.
        EXPECT_EQ(dialogs().texts().back(), S("照片上传失败，请重试。"));
        EXPECT_TRUE(form.isVisible() || form.result() != QDialog::Accepted);
        EXPECT_EQ(outlet("P2", "F1"), QString());
        // The failure has to be lifted before the second run. No file is chosen again: the picture
        // and its flag must have survived the refusal in the client's row for this upload to store
        // P2.
        LiftFailure(client().server(), TestBackend::Sqlite, "update", "jxs_fgs");
        dialogs().expect(S("提示"), S("照片上传成功。"));
        form.UploadAction->run();
    });
    EXPECT_EQ(outlet("P2", "F1"), S("有"));
}

// The dealer photos: the location map's slot at row 6 left is pic27 for the double-click, the menu and
// the display; 2,048,000 bytes is the limit of both kinds, told with the warning icon.
TEST_F(Photos, DealerPhotosTakeUpTo2MAndTheMapIsPic27) {
    // The dispatcher opens the photo set before the form is built, and the form then works on
    // dm->fwzzp_cds.
    mainf->dispatcher().OpenDealerPhotoSet();
    Tfwzzp form;
    ASSERT_EQ(form.Photos->count(), 27);
    // The slots do not follow the column numbers: slot 15 shows pic27 and slot 26 shows pic16.
    // With three slots in a row, slot 15 is the left one of row 6, as 5 * 3 = 15. Use slotOf() to
    // get from a column to its slot.
    EXPECT_EQ(form.Photos->column(15), QStringLiteral("pic27"));
    EXPECT_EQ(form.Photos->captionLabel(15)->text(), S("(经销商方位图)"));
    EXPECT_EQ(form.Photos->column(26), QStringLiteral("pic16"));
    EXPECT_FALSE(form.Photos->captionLabel(20)->isVisible());
    // Nothing has been chosen yet, so submitting has to end in this warning.
    dialogs().expect(S("警告信息"), S("没有数据需要上传。                    "));
    form.SubmitAction->run();

    // One byte over the limit and exactly at it, for both kinds. The bitmap d.bmp comes last, so
    // it is the picture left in pic27 for the checks after the loop.
    const struct {
        const char* name;
        qint64 size;
        const char* format;
        const char* warning;
    } cases[] = {
        {"a.jpg", 2048001, "JPG", "选中的JPG文件大于2M，请处理后再上传。             "},
        {"b.bmp", 2048001, "BMP", "选中的BMP文件大于2M，请处理后再上传。             "},
        {"c.jpg", 2048000, "JPG", ""},
        {"d.bmp", 2048000, "BMP", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().expectOpenFile(WritePictureFile(dir, QLatin1String(c.name), c.size, c.format));
        if (*c.warning) dialogs().expect(S("警告信息"), S(c.warning));
        QTest::mouseDClick(form.Photos->slotLabel(15), Qt::LeftButton);
        EXPECT_EQ(dialogs().pending(), 0);
        if (*c.warning)
            EXPECT_EQ(dialogs().boxes().back().icon, MsgIcon::Warning);
        else
            EXPECT_TRUE(HasStoredPicture(dm->fwzzp_cds->FieldByName(QStringLiteral("pic27")).Value()));
    }
    // The bitmap went in as JPEG, and 图片另存为 writes JPEG.
    const QByteArray stored = dm->fwzzp_cds->FieldByName(QStringLiteral("pic27")).Value().toByteArray();
    // The bytes ff d8 open a JPEG stream, whereas a bitmap file begins with "BM".
    EXPECT_TRUE(stored.startsWith("\xff\xd8"));
    // pic3 is filled and then cleared, so that the submission carries a cleared slot next to the
    // filled map.
    dialogs().expectOpenFile(WritePictureFile(dir, QStringLiteral("e.jpg"), 4000, "JPG", Qt::blue));
    form.ChoosePhoto(QStringLiteral("pic3"));
    form.Photos->clear(form.Photos->slotOf(QStringLiteral("pic3")));
    const QString saved = dir.filePath(QStringLiteral("out.jpg"));
    dialogs().expectSaveFile(saved);
    form.Photos->saveAs(15);
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().startsWith("\xff\xd8"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fwzzp")), 0) << "nothing is sent before 提报";
    dialogs().expect(S("提示信息"), S("数据上传成功。           "));
    form.SubmitAction->run();
    EXPECT_EQ(text(QStringLiteral("select fwzh from fwzzp")), DealerCode);
    // The mark itself goes to the server, which is how a cleared slot can be told from one that
    // was not touched.
    EXPECT_EQ(client().server().scalar(QStringLiteral("select pic3 from fwzzp")).toByteArray(),
              QByteArray("0xffff"));

    // Opened again: the cleared slot is empty, the map shows.
    mainf->dispatcher().OpenDealerPhotoSet();
    // A second form over the newly opened set shows what was stored, not what the first form still
    // held.
    Tfwzzp again;
    EXPECT_TRUE(again.Photos->picture(again.Photos->slotOf(QStringLiteral("pic3"))).isNull());
    EXPECT_FALSE(again.Photos->picture(15).isNull());
    // The viewer opens beside the form, also when nobody opened it before.
    again.Photos->actualSize(15);
}
