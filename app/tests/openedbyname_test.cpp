// The forms some form opens by their class name, opened so through the client's registry over the
// socket server (see writerightsfixture.h): an opening that finds no registered form opens nothing.
#include "app/tests/writerightsfixture.h"
#include "care/xsl.h"
#include "core/datam.h"
#include "core/zxhf.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace openedbyname {

// The calendar's double click on one of its messages opens the message, as the message list does,
// where before it found no form of that name and nothing opened.
TEST_F(FormWriteRights, TheCalendarsDoubleClickOnAMessageOpensIt) {
    client().server().exec(S("insert into ywxx (bh, rq, sj, fsbm, fsbmjc, fsrdm, fsrmc, fslb, jsbm, jsbmjc, "
                             "jsrdm, jsrmc, zt, fsnr) "
                             "values ('0000000071', '20261217', '080000', 'HQ', '总部', '9001', '赵总', "
                             "'普通', '%1', '演示经销商', "
                             "'%2', '%3', '1', '请核对库存')")
                               .arg(DealerCode, OperatorCode, OperatorName));
    Txslf calendar;
    calendar.show();
    QApplication::processEvents();
    ASSERT_TRUE(standOn(dm->cds_ywxx, "bh", S("0000000071")));
    inDialogOf<Tzxhff>(
        QStringLiteral("zxhff"), [&] { calendar.messageDoubleClick(); },
        [](Tzxhff& read) {
            EXPECT_EQ(read.fsnr_memo->toPlainText(), S("请核对库存"));
            EXPECT_EQ(read.StateLabel->text(), S("未回复"));
            read.reject();
        });
}

} // namespace openedbyname
} // namespace
