/*
 * Builds one descriptor per plan family and answers from it what the family's lists and forms may
 * show or do. buildFamilies() fills the descriptors by copying one family and overriding what
 * differs, families() keeps the result for the life of the program, and Family() hands out
 * references into it. The remaining functions take such a descriptor, or just codes and strings,
 * and decide labels, permissions, filter codes, column names and plan numbers. Codes read from
 * plan rows are trimmed before they are compared, and "zt" (status), "shzt" (review result, "1"
 * passed, "2" refused) and "zt2" must arrive as stored codes, not as display labels.
 */
#include "programmes/planfamily.h"

#include "core/statuscodes.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"

namespace tarvik {

namespace {

// The head-office families' codes (promotion, roadshow, remote): the data module's vocabulary, but
// for the first two steps, which name the family's own reviewer, and code "4", which the lists name
// after the sales director.
QVector<PlanCodeLabel> headOfficeStatuses(const char* waiting, const char* reviewed) {
    // Works on a copy, so the shared vocabulary keeps its own labels. The entries hold plain char
    // pointers, so the two arguments must outlive the descriptors; the callers pass string
    // literals.
    QVector<PlanCodeLabel> out = PromotionPlanCodes();
    // Only labels are replaced, matched by code and not by position. A code missing from the
    // vocabulary is not added.
    for (PlanCodeLabel& s : out) {
        if (qstrcmp(s.code, "1") == 0) s.label = waiting;
        if (qstrcmp(s.code, "2") == 0) s.label = reviewed;
        if (qstrcmp(s.code, "4") == 0) s.label = "销售总监已审核[申请]";
    }
    return out;
}

// The codes run "0" to "9" and then "A" to "F", which is also their byte order. CodeAfter()
// depends on that order, so a new step has to take a code that sorts where the step belongs.
const QVector<PlanCodeLabel> kSpecialStatuses{
    {"0", "未录完"},
    {"1", "办事处未审核[申请]"},
    {"2", "办事处已审核[申请]"},
    {"3", "大区已审核[申请]"},
    {"4", "推广部已初审[申请]"},
    {"5", "推广部已复审[申请]"},
    {"6", "总经理已审批[申请]"},
    {"7", "办事处未审核[结算]"},
    {"8", "办事处已审核[结算]"},
    {"9", "大区已审核[结算]"},
    {"A", "推广部已初审[结算]"},
    {"B", "推广部已复审[结算]"},
    {"C", "总经理已审批[结算]"},
    {"D", "已核销"},
    {"E", "已入账"},
    {"F", "已作废"},
};

// Every item of a vocabulary from "1" on, each selecting its own code.
QVector<PlanFilterItem> filterOf(const QVector<PlanCodeLabel>& statuses) {
    // The first entry carries no code, so PlanFilterCode() turns it into a null string: no
    // restriction by status.
    QVector<PlanFilterItem> out{{"所有", nullptr}};
    for (const PlanCodeLabel& s : statuses)
        if (QLatin1String(s.code) != QLatin1String("0")) out.append(PlanFilterItem{s.label, s.code});
    // Code "0" is left out, so plans not yet fully entered have no filter entry of their own and
    // are reached through "所有".
    return out;
}

// The opening family's filter names its steps as the special terminal family does; its codes are
// the ones the status column shows ("总经理已审批[结算]" is "B", "已核销" "C", "已入账" "D", "已作废" "E").
const QVector<PlanFilterItem> kOpeningFilter{
    {"所有", nullptr},
    {"办事处未审核[申请]", "1"},
    {"办事处已审核[申请]", "2"},
    {"大区已审核[申请]", "3"},
    {"推广部已初审[申请]", "4"},
    {"推广部已复审[申请]", "5"},
    {"总经理已审批[申请]", nullptr},
    {"办事处未审核[结算]", "6"},
    {"办事处已审核[结算]", "7"},
    {"大区已审核[结算]", "8"},
    {"推广部已初审[结算]", "9"},
    {"推广部已复审[结算]", "A"},
    {"总经理已审批[结算]", "B"},
    {"已核销", "C"},
    {"已入账", "D"},
    {"已作废", "E"},
};

// Each entry pairs a caption with the column that holds the reviewer; SlotColumns() derives the
// date and opinion columns from that name. The slots mix two prefixes and do not follow the
// position in the list, so a slot must be read from its entry and not be computed from an index.
const QVector<PlanReviewer> kHeadOfficeSettlement{
    {"商务代表", "jsshr1"}, {"费用审核员", "zshr4"}, {"企划科科长", "zshr5"}, {"市场网络部部长", "zshr6"},
    {"总经理", "jsshr3"},   {"财务初审", "zshr7"},   {"财务复审", "zshr8"}};
// The numbering skips: the last reviewer sits in "shr5" although "shr3" and "shr4" are not used
// here. Renumbering the slots would point the forms at other columns.
const QVector<PlanReviewer> kRoadshowApplication{
    {"商务代表", "shr1"},   {"中心经理", "shr2"},       {"区域企划员", "zshr1"},
    {"企划科科长", "zshr2"}, {"市场网络部部长", "zshr3"}, {"公司领导", "shr5"}};

// Each entry is a field name with its caption. "zt", "shzt" and "url" hold raw values that
// AttachPlanDisplays() turns into readable text.
const QVector<PlanGridColumn> kPromotionColumns{
    {"zyh", "流水号"},      {"hdzt", "活动主题"},   {"hdksrq", "活动开始日期"},   {"hdjsrq", "活动结束日期"},
    {"hddd", "活动地点"},   {"tjrq", "提交日期"},   {"tjr", "提交人"},            {"hjfy", "商家申请费用"},
    {"tgbxjhj", "公司审批费用"}, {"url", "附件"}, {"zt", "状态"},                {"shzt", "审核状态"}};
const QVector<PlanGridColumn> kRoadshowColumns{
    {"url", "附件"},           {"zyh", "流水号"},          {"tjrq", "提交日期"},       {"tjr", "提交人"},
    {"zt", "状态"},            {"shzt", "审核状态"},        {"hjfy", "商家申请费用"},   {"tgbxjhj", "公司审批费用"},
    {"sbhjfy", "公司核销费用"}, {"hdzt", "活动主题"},       {"hdksrq", "活动开始日期"}, {"hdjsrq", "活动结束日期"},
    {"hddd", "活动地点"}};
const QVector<PlanGridColumn> kQuotaAdColumns{
    {"url", "附件"},           {"zyh", "流水号"},          {"tjrq", "提交日期"},     {"tjr", "提交人"},
    {"zt", "状态"},            {"shzt", "审核状态"},        {"hdzt", "活动主题"},     {"hjfy", "申请费用"},
    {"tgbxjhj", "公司审批费用"}, {"sbhjfy", "公司核销费用"}, {"hdksrq", "活动开始日期"}, {"hdjsrq", "活动结束日期"},
    {"hddd", "活动地点"}};
// The same field can carry another meaning for the user here: "tgbxjhj" is captioned "推广部限价"
// instead of "公司审批费用", and the serial number comes from "jxszyh", not "zyh". Captions therefore
// cannot be shared by field name across the families.
const QVector<PlanGridColumn> kTerminalColumns{
    {"url", "附件"},        {"jxszyh", "流水号"},       {"tjrq", "提交日期"},     {"tjr", "提交人"},
    {"zt", "状态"},         {"shzt", "审核状态"},        {"xmfy", "活动项目费用"}, {"mtfy", "媒体投入费用"},
    {"hjfy", "合计费用"},   {"hdzt", "活动主题"},        {"hdksrq", "活动开始日期"}, {"hdjsrq", "活动结束日期"},
    {"hddd", "活动地点"},   {"tgbxjhj", "推广部限价"},   {"sbhjfy", "核销费用"}};

// Each entry is caption, column and unit; an empty unit means that the box has none. Odd-numbered
// columns stand on the left and even-numbered ones on the right, with "hxclqt" closing the right
// side.
const QVector<PlanMaterialBox> kCourierLeft{{"样报", "hxcl1", "份"},     {"磁带", "hxcl3", "盒"},
                                            {"合同", "hxcl5", "份"},     {"发票原件", "hxcl7", "张"},
                                            {"垫资证明", "hxcl9", ""},   {"网页打印稿", "hxcl11", ""}};
const QVector<PlanMaterialBox> kCourierRight{{"广告带", "hxcl2", "盒"},   {"光盘", "hxcl4", "张"},
                                             {"价格表", "hxcl6", "份"},   {"发票复印件", "hxcl8", "个"},
                                             {"照片", "hxcl10", "份"},    {"其他", "hxclqt", ""}};
// Uses the same columns as the courier lists but other units, for example "张" instead of "个" for
// "hxcl8", so the two sets are not interchangeable.
const QVector<PlanMaterialBox> kQuotaAdLeft{{"样报", "hxcl1", "份"},     {"磁带", "hxcl3", "盒"},
                                            {"合同", "hxcl5", "份"},     {"发票原件", "hxcl7", "张"},
                                            {"垫资证明", "hxcl9", "张"}, {"网页打印稿", "hxcl11", "张"}};
const QVector<PlanMaterialBox> kQuotaAdRight{{"广告带", "hxcl2", "盒"},   {"光盘", "hxcl4", "张"},
                                             {"价格表", "hxcl6", "份"},   {"发票复印件", "hxcl8", "张"},
                                             {"照片", "hxcl10", "份"},    {"其它", "hxclqt", ""}};
// The numbering differs from the lists above: it runs down the left side (1 to 4) and then down
// the right (5 to 7). "hxcl2" is the tape here but the advertising tape there, so a column's
// meaning depends on the family.
const QVector<PlanMaterialBox> kTerminalLeft{
    {"样报", "hxcl1", "份"}, {"磁带", "hxcl2", "盒"}, {"合同", "hxcl3", "份"}, {"发票", "hxcl4", "张"}};
const QVector<PlanMaterialBox> kTerminalRight{
    {"广告带", "hxcl5", "盒"}, {"光盘", "hxcl6", "张"}, {"照片", "hxcl7", "份"}, {"其它", "hxclqt", "个"}};

// The starting set from which families remove buttons. BtnExport is not part of it; the promotion
// family adds it explicitly.
constexpr unsigned kAllButtons = BtnSearch | BtnNew | BtnOpen | BtnReview | BtnDownload | BtnDelete | BtnItems |
                                 BtnMedia | BtnSettle | BtnMaterial | BtnApproval | BtnStatistics | BtnClose;

const char* const kPlanDeleteRefused = "该计划已经审核，不能删除。";

// The order of the append calls is a contract: Family() uses the integer value of PlanKind as the
// index. The copies are taken in sequence, so a value changed in one family also reaches the
// families copied from it later, unless they override it. Promotion feeds roadshow, roadshow feeds
// quota and remote, quota feeds special, and special feeds opening.
QVector<PlanFamily> buildFamilies() {
    QVector<PlanFamily> f;
    // One vocabulary serves both the status column and the filter, so the text a user picks is the
    // text the column shows. The remote family inherits both.
    const QVector<PlanCodeLabel> roadshowStatuses = headOfficeStatuses("商务代表未审核[申请]", "商务代表已审核[申请]");
    const QVector<PlanFilterItem> roadshowFilter = filterOf(roadshowStatuses);

    // C++ requires designated initializers in the order in which the members are declared, so a
    // new member's line has to go in its matching place. This is the root of all the copies below,
    // hence its values are the defaults of every other family.
    PlanFamily promotion{.kind = PlanKind::Promotion,
                         .prefix = "ewcx",
                         .caption = "促销活动计划",
                         .listForm = "Tewcxmlf",
                         .listFormName = "ewcxmlf",
                         .editorForm = "Tewcxnrf",
                         .itemForm = "Tewcxxmf",
                         .mediaForm = "Tewcxmtf",
                         .reviewForm = "Tewcxshf",
                         .writeOffForm = nullptr,
                         .headerTable = "jxs_ewcxml",
                         .itemTable = "jxs_ewcxxmnr",
                         .mediaTable = "jxs_ewcxmtnr",
                         .planSet = "cds_ewcxml",
                         .itemSet = "cds_ewcxxm",
                         .mediaSet = "cds_ewcxmt",
                         .letters = "EW",
                         .statuses = headOfficeStatuses("市场部未审核[申请]", "市场部已审核[申请]"),
                         .zt2Labels = PromotionPlanSecondPhases(),
                         .passed = PassedLabel::ExecutableFullWidth,
                         .lastApplication = "6",
                         .firstSettlement = "7",
                         .materialFrom = nullptr,
                         .materialTo = nullptr,
                         .changeAfterRejection = false,
                         .writesReviewResult = true,
                         .buttons = (kAllButtons & ~(BtnSettle | BtnMaterial)) | BtnExport,
                         .largeButtons = false,
                         .columns = kPromotionColumns,
                         .redColumns = {},
                         .attachmentShowsName = false,
                         .titleSort = false,
                         .doubleClickOpens = true,
                         .statisticsPage = false,
                         .filter = {{"所有", nullptr},
                                    {"市场部未审核[申请]", "1"},
                                    {"市场部已审核[申请]", "2"},
                                    {"已作废", "F"}},
                         .salesCompanyLookup = false,
                         .newDefaults = {},
                         .deleteRefused = kPlanDeleteRefused,
                         .deleteQuestion = "确认要删除吗？",
                         .deleteDone = "删除成功。",
                         .deleteFailed = "删除失败，请重试。",
                         .approvalTemplate = "ewcxspd.rmf",
                         .ownPlanSet = false,
                         .modalReview = false,
                         .applicationReviewers = {{"市场部", "shr1"}},
                         .settlementReviewers = {},
                         .courierBoxes = false,
                         .materialLeft = {},
                         .materialRight = {},
                         .applicationTemplate = nullptr,
                         .writeOffCloseCaption = "关闭",
                         .plannerCaption = "计划负责人",
                         .afterSave = PlanAfterSave::Close,
                         .submitterEverySave = true,
                         .saveDone = "信息保存成功.",
                         .saveFailed = "信息保存失败",
                         .attachmentTag = "EWCX",
                         .attachmentActive = false,
                         .attachmentLimit = 504800,
                         .attachmentMissingCheck = true,
                         .attachmentNote = true,
                         .attachmentAsksTimeAgain = true};
    f.append(promotion);

    // Whatever is not assigned below stays as in the promotion family, among it the letters "EW",
    // the second-phase labels and the step codes "6" and "7" for the end of the application and
    // the start of the settlement.
    PlanFamily roadshow = promotion;
    roadshow.kind = PlanKind::Roadshow;
    roadshow.prefix = "xzcx";
    roadshow.caption = "Corvel车·Velisto专区";
    roadshow.listForm = "Txzcxmlf";
    roadshow.listFormName = "xzcxmlf";
    roadshow.editorForm = "Txzcxnrf";
    roadshow.itemForm = "Txzcxxmf";
    roadshow.mediaForm = "Txzcxmtf";
    roadshow.reviewForm = "Txzcxshf";
    roadshow.writeOffForm = "Txzcxhxf";
    roadshow.headerTable = "jxs_xzcxml";
    roadshow.itemTable = "jxs_xzcxxmnr";
    roadshow.mediaTable = "jxs_xzcxmtnr";
    roadshow.planSet = "cds_xzcxml";
    roadshow.itemSet = "cds_xzcxxm";
    roadshow.mediaSet = "cds_xzcxmt";
    roadshow.statuses = roadshowStatuses;
    roadshow.passed = PassedLabel::Plain;
    // Both ends belong to the window: "6" to "9", "A" and "B" are inside, "5" and "C" are outside.
    roadshow.materialFrom = "6";
    roadshow.materialTo = "B";
    // Assigned from the full set and not derived from the promotion family's buttons, which brings
    // back settlement and material and drops the export button.
    roadshow.buttons = kAllButtons;
    roadshow.columns = kRoadshowColumns;
    roadshow.filter = roadshowFilter;
    roadshow.salesCompanyLookup = true;
    // Pairs of a plan field and its starting text. The list is inherited, so a family copied from
    // this one must replace or clear it, as quota and remote do.
    roadshow.newDefaults = {
        {"xsxz", "上月提车__辆，本年度提车__辆，上月终端__辆，本年度终端__辆。"},
        {"hdzt", "\"Corvel车·Velisto--汽车行业首创动态服务行销模式\"巡展活动"},
        {"hdxs", "演艺活动,礼品赠送,现场游戏,车辆介绍,服务咨询,试乘试驾"},
        {"ppjsxgyg", "预计当场实现销售__辆;预计产生意向客户__人。"}};
    roadshow.approvalTemplate = "xzcxspd.rmf";
    roadshow.ownPlanSet = true;
    roadshow.applicationReviewers = kRoadshowApplication;
    roadshow.settlementReviewers = kHeadOfficeSettlement;
    roadshow.courierBoxes = true;
    roadshow.materialLeft = kCourierLeft;
    roadshow.materialRight = kCourierRight;
    roadshow.applicationTemplate = "xzcxsqd.rmf";
    roadshow.plannerCaption = "商家企划负责人";
    roadshow.afterSave = PlanAfterSave::RereadCloseWhenWaiting;
    roadshow.submitterEverySave = false;
    roadshow.attachmentTag = "xzcx";
    f.append(roadshow);

    // Copied from roadshow, so the seven settlement reviewers and the courier boxes carry over,
    // while the application reviewers and material lists are replaced.
    PlanFamily quota = roadshow;
    quota.kind = PlanKind::QuotaAd;
    quota.prefix = "encx";
    quota.caption = "额度内广告计划";
    quota.listForm = "Tencxmlf";
    quota.listFormName = "encxmlf";
    quota.editorForm = "Tencxnrf";
    // The missing form goes together with the removal of BtnItems below; restoring one without the
    // other would offer a button with no form behind it. The item table and data set keep their
    // names all the same.
    quota.itemForm = nullptr;
    quota.mediaForm = "Tencxmtf";
    quota.reviewForm = "Tencxshf";
    quota.writeOffForm = "Tencxhxf";
    quota.headerTable = "jxs_encxml";
    quota.itemTable = "jxs_encxxmnr";
    quota.mediaTable = "jxs_encxmtnr";
    quota.planSet = "cds_encxml";
    quota.itemSet = "cds_encxxm";
    quota.mediaSet = "cds_encxmt";
    quota.letters = "CG";
    quota.statuses = QuotaAdPlanCodes();
    quota.zt2Labels = QuotaAdPlanSecondPhases();
    quota.passed = PassedLabel::Executable;
    // These codes belong to the quota vocabulary and are not comparable with other families: "3"
    // ends the application here, where roadshow needs "6". PlanReviewLabel() and PlanMaySettle()
    // both test against this value.
    quota.lastApplication = "3";
    quota.firstSettlement = "4";
    quota.materialFrom = "3";
    quota.materialTo = "7";
    quota.buttons = kAllButtons & ~BtnItems;
    quota.columns = kQuotaAdColumns;
    quota.redColumns = {QStringLiteral("shzt")};
    quota.attachmentShowsName = true;
    quota.titleSort = true;
    quota.doubleClickOpens = false;
    quota.filter = filterOf(QuotaAdPlanCodes());
    quota.newDefaults = {};
    quota.deleteRefused = "该份额内推广计划已经审核，不能删除。";
    quota.deleteQuestion = "确认要删除这份额内推广计划吗？";
    quota.deleteDone = "该份额内推广计划删除成功。";
    quota.deleteFailed = "该份额内推广计划删除失败，请重试。";
    quota.approvalTemplate = "encxspd.rmf";
    quota.ownPlanSet = false;
    quota.applicationReviewers = {
        {"商务代表", "shr1"}, {"区域企划员", "zshr1"}, {"企划科科长", "zshr2"}, {"市场网络部部长", "zshr3"}};
    quota.materialLeft = kQuotaAdLeft;
    quota.materialRight = kQuotaAdRight;
    quota.applicationTemplate = "encxsqd.rmf";
    quota.afterSave = PlanAfterSave::RereadAndClose;
    quota.submitterEverySave = true;
    quota.attachmentTag = "encx";
    quota.attachmentMissingCheck = false;
    quota.attachmentAsksTimeAgain = false;
    f.append(quota);

    // Copied from quota, so what is not overridden comes from there, for example the half-width
    // "通过(可执行)" label.
    PlanFamily special = quota;
    special.kind = PlanKind::Special;
    special.prefix = "zxcx";
    special.caption = "终端专项推广";
    special.listForm = "Tzxcxmlf";
    special.listFormName = "zxcxmlf";
    special.editorForm = "Tzxcxnrf";
    special.itemForm = "Tzxcxxmf";
    special.mediaForm = "Tzxcxmtf";
    special.reviewForm = "Tzxcxshf";
    special.writeOffForm = "Tzxcxhxf";
    special.headerTable = "jxs_zxcxml";
    special.itemTable = "jxs_zxcxxmnr";
    special.mediaTable = "jxs_zxcxmtnr";
    special.planSet = "cds_zxcxml";
    special.itemSet = "cds_zxcxxm";
    special.mediaSet = "cds_zxcxmt";
    special.letters = "ZX";
    special.statuses = kSpecialStatuses;
    // With no second-phase labels, a refused plan shows the ordinary label of its status code.
    special.zt2Labels = {};
    // Matches kSpecialStatuses, where "6" is the general manager's approval of the application and
    // "7" the first settlement step. Both values must move if that table is renumbered.
    special.lastApplication = "6";
    special.firstSettlement = "7";
    special.materialFrom = "";
    // "C" is the general manager's approval of the settlement and still inside the window; from
    // "D", written off, the window is closed.
    special.materialTo = "C";
    // Lets PlanMayBeChanged() accept a refused plan at whatever step it was refused, not only at
    // status "1". The opening family inherits this.
    special.changeAfterRejection = true;
    special.writesReviewResult = false;
    // Goes with the null approvalTemplate below: there is no approval sheet to print. Items, which
    // quota had removed, are back because the set starts again from kAllButtons.
    special.buttons = kAllButtons & ~BtnApproval;
    special.columns = kTerminalColumns;
    special.redColumns = {QStringLiteral("zt"), QStringLiteral("shzt")};
    special.attachmentShowsName = false;
    special.titleSort = false;
    special.statisticsPage = true;
    special.filter = filterOf(kSpecialStatuses);
    special.deleteRefused = "该份额外推广计划已经审核，不能删除。";
    special.deleteQuestion = "确认要删除这份额外推广计划吗？";
    special.deleteDone = "该份额外推广计划删除成功。";
    special.deleteFailed = "该份额外推广计划删除失败，请重试。";
    special.approvalTemplate = nullptr;
    special.modalReview = true;
    special.applicationReviewers = {
        {"办事处", "shr1"}, {"大区", "shr2"}, {"推广部初审", "shr3"}, {"推广部复审", "shr4"}, {"总经理", "shr5"}};
    special.settlementReviewers = {{"办事处", "jsshr1"},     {"大区", "jsshr2"}, {"推广部初审", "jsshr3"},
                                   {"推广部复审", "jsshr4"}, {"总经理", "jsshr5"}};
    special.courierBoxes = false;
    special.materialLeft = kTerminalLeft;
    special.materialRight = kTerminalRight;
    special.applicationTemplate = nullptr;
    special.plannerCaption = "企划负责人";
    special.afterSave = PlanAfterSave::Close;
    special.saveDone = "终端专项推广信息保存成功.";
    special.saveFailed = "终端专项推广信息保存失败";
    special.attachmentTag = "picgx/zxcx";
    special.attachmentActive = true;
    special.attachmentLimit = 0;
    special.attachmentMissingCheck = true;
    special.attachmentNote = false;
    f.append(special);

    // Shares the special family's columns, material lists and buttons through the copy; an edit to
    // those above changes this family too.
    PlanFamily opening = special;
    opening.kind = PlanKind::Opening;
    opening.prefix = "kycx";
    opening.caption = "终端开业推广";
    opening.listForm = "Tkycxmlf";
    opening.listFormName = "kycxmlf";
    opening.editorForm = "Tkycxnrf";
    opening.itemForm = "Tkycxxmf";
    opening.mediaForm = "Tkycxmtf";
    opening.reviewForm = "Tkycxshf";
    opening.writeOffForm = "Tkycxhxf";
    opening.headerTable = "jxs_kycxml";
    opening.itemTable = "jxs_kycxxmnr";
    opening.mediaTable = "jxs_kycxmtnr";
    opening.planSet = "cds_kycxml";
    opening.itemSet = "cds_kycxxm";
    opening.mediaSet = "cds_kycxmt";
    opening.letters = "KY";
    opening.statuses = OpeningPromotionCodes();
    // This vocabulary has no general manager's step in the application, so its codes sit one lower
    // than the special family's from there on: the application ends at "5" and the settlement
    // starts at "6". The reviewer lists below accordingly stop at "推广部复审".
    opening.lastApplication = "5";
    opening.firstSettlement = "6";
    opening.largeButtons = true;
    opening.redColumns = {QStringLiteral("shzt")};
    opening.doubleClickOpens = true;
    opening.filter = kOpeningFilter;
    opening.modalReview = false;
    opening.applicationReviewers = {
        {"办事处", "shr1"}, {"大区", "shr2"}, {"推广部初审", "shr3"}, {"推广部复审", "shr4"}};
    opening.settlementReviewers = {
        {"办事处", "jsshr1"}, {"大区", "jsshr2"}, {"推广部初审", "jsshr3"}, {"推广部复审", "jsshr4"}};
    opening.writeOffCloseCaption = "退出";
    opening.afterSave = PlanAfterSave::RereadCloseWhenWaiting;
    opening.saveDone = "终端开业推广信息保存成功.";
    opening.saveFailed = "终端开业推广信息保存失败";
    opening.attachmentTag = "picgx/kycx";
    f.append(opening);

    // Starts from roadshow again and not from the family just before it, so it keeps the
    // head-office statuses, filter, reviewers and material window.
    PlanFamily remote = roadshow;
    remote.kind = PlanKind::Remote;
    remote.prefix = "yccx";
    remote.caption = "远程服务快车专区";
    remote.listForm = "Tyccxmlf";
    remote.listFormName = "yccxmlf";
    remote.editorForm = "Tyccxnrf";
    // Both forms are absent and their buttons are removed below, since the editor shows this
    // family's route and cost items on tabs of its own.
    remote.itemForm = nullptr;
    remote.mediaForm = nullptr;
    remote.reviewForm = "Tyccxshf";
    remote.writeOffForm = "Tyccxhxf";
    remote.headerTable = "jxs_yccxml";
    remote.itemTable = "jxs_yccxxmnr";
    remote.mediaTable = "jxs_yccxmtnr";
    remote.planSet = "cds_yccxml";
    remote.itemSet = "cds_yccxxm";
    remote.mediaSet = "cds_yccxmt";
    remote.letters = "";
    remote.buttons = kAllButtons & ~(BtnItems | BtnMedia);
    remote.newDefaults = {{"xsxz", "上月提车 辆，本月提车 辆，本年度累计提车 辆，上月终端 辆，本月终端 辆，本年度累计终端 辆."}};
    remote.approvalTemplate = "yccxspd.rmf";
    remote.applicationTemplate = "yccxsqd.rmf";
    remote.attachmentTag = "yccx";
    f.append(remote);
    return f;
}

const QVector<PlanFamily>& families() {
    // Built on first use and constant afterwards, so references into it stay valid. The build
    // copies the namespace-level tables above, so it must not be triggered from another source
    // file's static initializer, which may run before those tables exist.
    static const QVector<PlanFamily> all = buildFamilies();
    return all;
}

QString text(const char* s) {
    // A null pointer stands for "no code" or "no label" in the tables and becomes a null QString.
    // Labels are Chinese text and need the UTF-8 conversion.
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

const PlanFamily& Family(PlanKind kind) {
    // The kind is the index, without a lookup: the quota family is appended third, so
    // PlanKind::QuotaAd must have the value 2. A new kind needs its enumerator and its append at
    // the same position.
    return families()[int(kind)];
}

const QVector<PlanKind>& AllPlanKinds() {
    // Written out by hand, in the order of buildFamilies(); a new kind has to be added here as
    // well or callers that walk this list will miss it.
    static const QVector<PlanKind> all{PlanKind::Promotion, PlanKind::Roadshow, PlanKind::QuotaAd,
                                       PlanKind::Special,   PlanKind::Opening,  PlanKind::Remote};
    return all;
}

bool CodeAfter(const QString& a, const QString& b) {
    // A strict comparison by bytes, in which digits come before capital letters: "A" is after "9",
    // and "1" is not after "1". An empty code sorts before all others.
    return a.toUtf8() > b.toUtf8();
}

// The refusal labels are tried first, because a refused plan keeps its status code and would
// otherwise get the ordinary label. If no entry matches both "zt" and "zt2", the status vocabulary
// decides; an unknown code gives an empty text.
QString PlanStatusLabel(const PlanFamily& f, const QString& zt, const QString& shzt, const QString& zt2) {
    const QString code = zt.trimmed();
    if (shzt.trimmed() == QLatin1String("2"))
        for (const PlanZt2Label& l : f.zt2Labels)
            if (code == QLatin1String(l.code) && zt2.trimmed() == QLatin1String(l.zt2)) return text(l.label);
    for (const PlanCodeLabel& s : f.statuses)
        if (code == QLatin1String(s.code)) return text(s.label);
    return QString();
}

// Only a pass at the family's last application step makes a plan executable. For promotion, "1" at
// status "6" gives "通过（可执行）" and at status "5" plain "通过"; quota reaches "通过(可执行)" at "3". A
// result other than "1" or "2" shows nothing.
QString PlanReviewLabel(const PlanFamily& f, const QString& shzt, const QString& zt) {
    const QString result = shzt.trimmed();
    if (result == QLatin1String("2")) return QStringLiteral("未通过");
    if (result != QLatin1String("1")) return QString();
    if (f.passed == PassedLabel::Plain || zt.trimmed() != QLatin1String(f.lastApplication))
        return QStringLiteral("通过");
    return f.passed == PassedLabel::Executable ? QStringLiteral("通过(可执行)") : QStringLiteral("通过（可执行）");
}

bool PlanMayBeDeleted(const QString& zt) {
    // Allows an empty status, "0" and "1", that is, plans no reviewer has passed yet; "2" and
    // later codes, letters included, are refused. The rule is the same for every family.
    return !CodeAfter(zt.trimmed(), QStringLiteral("1"));
}

bool PlanMaySettle(const PlanFamily& f, const QString& zt, const QString& shzt) {
    // Settlement opens only while the plan stands at the last application step with a pass. The
    // button test comes first, so promotion never settles although it has a lastApplication code.
    return (f.buttons & BtnSettle) && zt.trimmed() == QLatin1String(f.lastApplication) &&
           shzt.trimmed() == QLatin1String("1");
}

bool PlanInMaterialWindow(const PlanFamily& f, const QString& zt) {
    // A null start means the family has no material window. Only the start is tested, so the two
    // ends must be set or left null together.
    if (!f.materialFrom) return false;
    const QString code = zt.trimmed();
    // Both ends are included, since each test only rejects codes strictly outside: for quota, "3"
    // and "7" pass while "2" and "8" do not.
    return !CodeAfter(QString::fromUtf8(f.materialFrom), code) && !CodeAfter(code, QString::fromUtf8(f.materialTo));
}

bool PlanMayBeChanged(const PlanFamily& f, const QString& zt, const QString& shzt) {
    return zt.trimmed() == QLatin1String("1") || (f.changeAfterRejection && shzt.trimmed() == QLatin1String("2"));
}

QString PlanFilterCode(const PlanFamily& f, const QString& typed) {
    const QString t = typed.trimmed();
    // The whole label must match after trimming the typed text. "所有" and a text that is not in the
    // list both give a null string, so the caller cannot tell them apart.
    for (const PlanFilterItem& item : f.filter)
        if (t == QString::fromUtf8(item.label)) return text(item.code);
    return QString();
}

// Expects a name made of a prefix, an "r" and an optional number. "zshr4" splits into "zsh" and
// "4" and gives "zshr4", "zshrq4" and "zshyj4".
PlanSlotColumns SlotColumns(const QString& slot) {
    int i = slot.size();
    // Walks back over all trailing digits, so numbers of more than one digit work too.
    while (i > 0 && slot.at(i - 1).isDigit())
        --i;
    const QString base = slot.left(i - 1); // without the "r"
    const QString n = slot.mid(i);
    return {base + QLatin1Char('r') + n, base + QStringLiteral("rq") + n, base + QStringLiteral("yj") + n};
}

QString DealerPlanNumber(const PlanFamily& f, const QString& dealer, const QString& yymm, const QString& running) {
    // A dealer code shorter than five characters is used whole, and nothing is padded. For quota,
    // dealer "1234567", month "2401" and running number " 012" give "12345CG2401012".
    return dealer.left(5) + QString::fromUtf8(f.letters) + yymm + running.trimmed();
}

QString PlanField(const ClientDataSet* ds, const char* field) {
    // A missing data set, a missing field and a blank value all come back as empty text, so
    // callers can ask without checking first but cannot tell the cases apart.
    const Field* f = ds ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

void AttachPlanDisplays(const PlanFamily& f, ClientDataSet& ds) {
    // The decoders keep this pointer and not a copy, so the descriptor must live as long as they
    // can be called. Those from Family() do; a temporary would not.
    const PlanFamily* family = &f;
    // The label depends on three columns of the row, so a data set without "shzt" or "zt2" lacks
    // what is needed to name a refused step.
    AttachCodeDecoder(ds, QStringLiteral("zt"), [family](const QString& code, const RowReader& row) {
        return PlanStatusLabel(*family, code, row(QStringLiteral("shzt")), row(QStringLiteral("zt2")));
    });
    AttachCodeDecoder(ds, QStringLiteral("shzt"), [family](const QString& code, const RowReader& row) {
        return PlanReviewLabel(*family, code, row(QStringLiteral("zt")));
    });
    // Captured by value, so this decoder does not depend on the descriptor. Only quota shows the
    // stored name; the other families show "※" when there is an attachment and nothing when the
    // field is blank.
    const bool showName = f.attachmentShowsName;
    AttachCodeDecoder(ds, QStringLiteral("url"), [showName](const QString& url, const RowReader&) {
        if (showName) return url;
        return url.trimmed().isEmpty() ? QString() : QStringLiteral("※");
    });
}

} // namespace tarvik
