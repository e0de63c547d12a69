# How test programs are declared. Included by the top-level CMakeLists.txt after enable_testing().

include(GoogleTest)

# Form test programs (those linking the logged-in client fixture, tarvik_coretesting) that run on
# SQLite only.
set(TARVIK_FORMS_ON_SQLITE_ONLY)

# Form tests (GoogleTest names or patterns) left out of the PostgreSQL run until they are mended.
# Most are written for SQLite alone: a fault of their own as an SQLite trigger ("raise(abort, ...)",
# "drop trigger x" without its table; a test of both backends injects it through
# core/testing/injectfailure.h), group_concat or a subquery without an alias in their checks,
# numbers compared as SQLite writes them in text ("31500.0" where PostgreSQL writes "31500"), rows
# read without an order (SQLite's insertion order), a blob literal; a few show faults of the forms.
set(TARVIK_FORM_TESTS_ON_SQLITE_ONLY
  AccessoryStock.AnImportFailingAtItsThirdRowKeepsTheOldStock
  AccessoryStock.TheImportReplacesTheBranchesItNames
  Activities.ASecondSaveRenumbersTheItemsKeepsItsNumberAndUploadsOnlyChosenFiles
  Activities.ItemsAreCheckedTotalledAndSavedWithTheNewApplication
  Applications.RetriesUploadOnlyWhatWasNotSent
  ApprovalTest.AStepTheDatabaseRefusesIsReported
  Archive.AFailingAfterSalesCopyKeepsTheAuditAndWarns
  Archive.AFailingSaveWritesNeitherTheArchiveNorItsFamily
  Archive.ANewRowTheServerRefusesIsNoSuccess
  CardsTest.AFailingMoneyRecordLeavesNoRowNoLedgerAndTheCardAsBefore
  CardsTest.AFailingRechargeRecordLeavesTheRowAndTheCardAsBefore
  CardsTest.AReissuedCardCarriesTheOldBalanceAndTheOldRowIsCancelled
  CardsTest.AnIssuedCardHoldsWhatItsRowAndLedgerHold
  CardsTest.EachRechargeCheckRefusesInOrder
  CardsTest.EachReissueCheckRefusesAndAFailureKeepsAllAsItWas
  CardsTest.RechargesAndReversalsMoveCardRowAndLedgerAlike
  Catalogue.AnOverwriteTheDatabaseRefusesFailsOnlyItsOwnRow
  ContractSave.AFailingStockUpdateLeavesContractLinesAndStockUnchanged
  ContractSave.RefusedConfirmationAndRevocationTellTheirFailure
  Damage.ARefusedHandlingSaveTellsTheServersWordsAndKeepsTheRecord
  Damage.HandlingApprovalRejectionAndUndo
  Damage.TheEntryNumbersEachVehiclesRecordsAndRefusesWhatIsIncomplete
  Deals.AnImportNumbersEveryRowOrWritesNothingNamingTheFailingRow
  Deals.PhotosAreKeptPerDealUnderTheDealerAndAskedForOnClose
  DealsOverSocket.ARevokeWhoseStockDeleteFailsLeavesDealAndStock
  DealsOverSocket.AnImportFailingAtItsThirdRowOfFiveWritesNothing
  DecorationChangeOverSocket.ASaveFailingAtTheCentreLinesWritesNothing
  DeliveryVisits.AnotherVisitFromTheSecondOfThreeTakesTheFourthNumber
  DeliveryVisits.VisitsAreNumberedPerDealerAndVehicleWhereTheyAreWritten
  DevicesTest.AFailedVisitInsertKeepsTheStoredTotal
  Discounts.ARequestIsCheckedAndNumberedWithinItsContract
  Discounts.AnApprovalFailingAtTheContractWritesNothingAndTwoApproversDecideOnce
  DrivesQuotesTest.AQuoteWhoseFourthLineTableIsRefusedSavesNothing
  Fleet.AnApplicationIsCheckedNumberedAndStoredWithItsLinesOrNotAtAll
  Fleet.OnlyTheDealersUnreviewedApplicationsAreDeleted
  FollowUps.TheFinanceCorrectionStoresArchiveAndReceiptsWithTheContractOrNothing
  Handover.ThePdiIsConfirmedOnceFromInvoicedAndTheBatchTakesOnlyInvoicedRows
  HandoverOverSocket.OfTwoWorkstationsHandingOneVehicleOverOnlyTheFirstSucceeds
  InvoiceChanges.OpensOnThisMonthFiltersByStateAndDeletesOnlyUnapprovedRequests
  Invoicing.AChangeRequestNeedsItsFieldsAndIsNumberedPerContract
  Invoicing.AFailedInvoicingIsReportedAndStillClosesWithTheListRefreshed
  Listings.ContactsAreNumberedPerMonthAndListedPerCar
  Maintenance.AConfirmationFailingHalfWayWritesNothing
  Maintenance.TheImportPlansKnownItemsOnlyAndWholly
  Maintenance.TheOpenRowsAreConfirmedWithTheirNextCycleAndUndone
  MessagesTest.AFailedRecordIsToldAndTheRunGoesOn
  NewCarGrossProfitRecords.ARecordIsSavedAndDeletedWithItsLines
  NewCarGrossProfitRecords.ASaveFailingAtItsLinesWritesNoHeader
  OnSite.AFailedSearchIsToldAndClearsTheWaitText
  OnSite.TheDealersEvaluationsByReportAndReviewDateWithTheirAverage
  OnSite.TheExportWritesTheGridToAWorkbookOnOneLinePerRow
  OnSite.TheViewerStampsTheEvaluationAndItsItemsFollowTheMoves
  OrderPlans.AConfirmationRefusedWhileTheOfficeMovedThePlanThenSaved
  OrderPlans.ANewPlanWithOptionsAndAnAddressIsSavedAfterTheRefusalsInOrder
  OrderPlans.SpecialPlansAreConfirmedAtMostTwicePerMonth
  OutsideImport.AFailingFollowUpLeavesTheProspectAndItsOldFollowUps
  PackagesOverSocket.ASaveFailingAtItsLinesWritesNeitherHeaderNorLines
  PaidContractOverSocket.ASaveFailingAtTheLinesWritesNeitherLinesNorAmounts
  Payment.ASettlementFailingAtItsLastReceiptStoresNothing
  Payment.AnAdvanceFailingAtItsLastReceiptStoresNothing
  PaymentUndo.ASettlementUndoThatFailsDeletesNothing
  Photos.ARefusedUploadKeepsTheFormOpenForAnotherTry
  Pickers.RequiredFieldSettingsReplaceTheSetOfTheOutlet
  PlanEditors.PicturesAreLimitedStoredAsJpegAndClearedWithTheMarker
  PlanEditors.TheRemotePlanNumbersItsRowsAndSavesTheirTotalWithIt
  PlanForms.EachListFindsTheMonthsPlansOfTheDealerOnlyAfterTheSearch
  PriceSchemes.TheImportInsertsOverwritesOrSkipsAndMarksEveryLine
  PrintCentre.SalesContractReportVariants
  ProfileTest.ThePasswordChangesOnlyWithTheRightOldPasswordAndTwoEqualNewOnes
  ProfitAccounts.ANewRecordIsFiledUnderTheServerMonthWithItsFigures
  ProspectAudit.AssignmentWritesAllMarkedProspectsOrNone
  Rebates.AnImportRefusedByTheServerAtRowThreeWritesNothing
  Rebates.TheBatchBooksAPercentageOfTheGuidePriceOrTheLinesPolicyAmount
  Rebates.TheBatchOnPolicyLinesBooksEachLinesAmount
  Rebates.TheImportStopsAtTheFirstBadRowWritingNothing
  ReceivingNote.AFailedSaveLeavesEveryTableAsItWas
  ReceivingNote.ASaveFailingAtItsLastLineStoresNothing
  Reminders.AFailingConfirmationLeavesTheReminderAndTheArchive
  Reminders.ExtractingAgainReplacesTheDaysRemindersOrKeepsThem
  Requests.AMonthsSalaryRowsAreKeyedByStaffCodeAndTheMonthMustExist
  RightsTest.ACopyReplacesTheRightsInOneTransaction
  SettingsTest.ASaveThatFailsHalfWayLeavesTheOldParametersWhole
  StockAccessories.ARefusedDeleteKeepsTheAccessoryInTheList
  UsedCars.AFailedSaveQueuesNoWelcomeMessage
  UsedStock.ThePaymentFormRecordsEachSideBySignAndSettlesFromTheStoredState
  VehicleChoiceTest.ExchangeWhoseStockUpdateFailsLeavesContractAndStockUnchanged
  Visits.ADeletedVisitTakesItsAnswersAlongOrNothingGoes
  Visits.AScoredVisitWeighsItsScoresAndRefusesOnesAboveTheStandard
  Visits.AVisitIsRecordedWithItsAnswers
  Waybills.AcceptanceStopsAtAFailingVehicleAndTakesTheRestLater
)

# tarvik_add_test(NAME SOURCES ... LIBS ...): one GoogleTest program, each test run by CTest.
#
# A form test program is registered a second time, its tests named "<test>@PostgreSQL" and run with
# TARVIK_FORM_BACKEND=PostgreSQL, which puts its logged-in clients on the PostgreSQL that
# TARVIK_TEST_PG names (they skip when it names none; see core/testing/loggedinclient.h). Tests
# already parameterised by backend ("Db/...") run in the first registration only.
function(tarvik_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tarvik_testmain)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  if("tarvik_coretesting" IN_LIST T_LIBS AND NOT name IN_LIST TARVIK_FORMS_ON_SQLITE_ONLY)
    list(JOIN TARVIK_FORM_TESTS_ON_SQLITE_ONLY ":" sqlite_only)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_SUFFIX "@PostgreSQL" TEST_FILTER "-Db/*:${sqlite_only}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "TARVIK_FORM_BACKEND=set:PostgreSQL" TIMEOUT 600)
  endif()
endfunction()
