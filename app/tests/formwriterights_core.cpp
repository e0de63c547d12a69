// The saves of the administration's code lists whose rights the server holds, taken through their
// forms over the socket server (see writerightsfixture.h).
#include "app/tests/writerightsfixture.h"
#include "appserver/writerights.h"
#include "core/datam.h"
#include "core/grideditcycle.h"
#include "core/qyxx.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

namespace {
// Named, since the program is built in batches of sources.
namespace corerights {

TARVIK_DRIVES_WRITE_RIGHTS(TheRegionsSave, "S010301", "S010302", "S010303");
// 保存 of the regions after 增加 (a change log inserting the row) and after 修改 (one updating it):
// refused, the list tells the server's refusal and nothing is stored; the edits stay in the grid.
TEST_F(FormWriteRights, TheRegionsSave) {
    struct Case {
        const char* action;
        WriteRights::Write write;
        QStringList rights; // every right that permits the write
        std::function<void(Tqyxxf&)> edit;
        const char* stored; // counts the rows the save stores
    };
    const Case cases[] = {
        {"增加",
         WriteRights::Insert,
         {S("S010301"), S("S010303")},
         [](Tqyxxf& form) {
             form.Cycle->AddAction->run();
             dm->cds_pub->FieldByName(QStringLiteral("bh")).SetAsString(QStringLiteral("05"));
             dm->cds_pub->FieldByName(QStringLiteral("qy")).SetAsString(S("临平区"));
         },
         "select count(*) from b_szqy where jxsh = '100001' and qy = '临平区'"},
        {"修改",
         WriteRights::Update,
         {S("S010301"), S("S010302"), S("S010303")},
         [](Tqyxxf& form) {
             ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("qy"), S("西湖区")));
             form.Cycle->EditAction->run();
             dm->cds_pub->FieldByName(QStringLiteral("memo")).SetAsString(S("改"));
         },
         "select count(*) from b_szqy where jxsh = '100001' and qy = '西湖区' and memo = '改'"},
    };
    const auto save = [this](const Case& c, bool refused) {
        Tqyxxf form;
        c.edit(form);
        dialogs().expectAnswer(S("提示"), S("您确定要保存您所做的修改吗？"), true);
        if (refused) dialogs().expect(ApplicationTitle(), refusal(c.rights));
        if (!refused) dialogs().expect(S("信息"), S("   信息保存成功！    "));
        form.Cycle->SaveAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(form.Cycle->editing(), refused);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_EQ(WriteRights::declared().required(c.write, S("b_szqy"), S("memo")), c.rights);
        refusedThenAllowed(
            c.rights, [&](bool refused) { save(c, refused); }, S(c.stored), 0, 1);
    }
}

} // namespace corerights
} // namespace
