// The alarm table, the alarm check and the alarm dialog's commands.
#include "sim_fixture.h"

namespace tw::test {
namespace {

struct Alarms : ClockFixture {
    // Runs the tick for a new minute at h:m and returns the texts of the boxes it opened.
    std::vector<std::string> tickAt(int h, int m, int s = 0) {
        const size_t before = sim.msgBoxes.size();
        sim.setTime(2026, 12, 20, h, m, s);
        sim.tick();
        std::vector<std::string> texts;
        for (size_t i = before; i < sim.msgBoxes.size(); ++i) texts.push_back(sim.msgBoxes[i].text);
        return texts;
    }
    AlarmFields& fields() { return *sim.dialogFields; }
};

using Texts = std::vector<std::string>;

TEST_F(Alarms, SlotIsAnnouncedInItsMinuteWithTheExactText) {
    struct Case {
        const char *hour, *minute;
        int h, m;
        const char* text;  // nullptr: no box
    } cases[] = {
        {"7", "5", 7, 5, "Get on 7:05 by Timer 1"},
        {"7", "5", 19, 5, nullptr},                    // not in the evening
        {"07", "5", 7, 5, "Get on 07:05 by Timer 1"},  // the hour as typed, the minute as two digits
        {"19", "30", 19, 30, "Get on 19:30 by Timer 1"},
        {" 8 ", "005", 8, 5, "Get on  8 :05 by Timer 1"},  // blanks and leading zeros convert
        {"24", "0", 0, 0, nullptr},                        // no such hour
        {"0", "60", 0, 0, nullptr},                        // no such minute
        {"", "5", 0, 5, nullptr},                          // no number: never matches, never fails
        {"abc", "5", 0, 5, nullptr},
        {"7", "", 7, 0, nullptr},
        {"7.5", "0", 7, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.hour << "':'" << c.minute << "' at " << c.h << ":" << c.m);
        Rig r("[timer]\ncc1=1\n");
        sim::SimPlatform& p = r.sim;
        p.setTime(2026, 12, 20, 3, 3, 0);
        p.tick();  // the first check creates the dialog with the stored slot
        p.dialogFields->hour[0] = c.hour;
        p.dialogFields->minute[0] = c.minute;
        p.setTime(2026, 12, 20, c.h, c.m, 0);
        p.tick();
        if (c.text == nullptr) {
            EXPECT_TRUE(p.msgBoxes.empty());
        } else {
            ASSERT_EQ(p.msgBoxes.size(), 1u);
            EXPECT_EQ(p.msgBoxes[0].text, c.text);
            EXPECT_EQ(p.msgBoxes[0].title, "quenby dravo Timer");
            EXPECT_EQ(p.msgBoxes[0].style, 0x11000);
        }
    }
}

TEST_F(Alarms, OnlyACheckBoxValueOfExactlyOneCounts) {
    start("[timer]\ncc1=2\ncc2=0\ncc3=1\ncc4=-1\nct1=7\nct2=7\nct3=7\nct4=7\ncm1=5\ncm2=5\ncm3=5\ncm4=5\n");
    EXPECT_EQ(tickAt(7, 5), Texts{"Get on 7:05 by Timer 3"});
    EXPECT_EQ(fields().check[0], 2) << "loading hands the number over unchanged";
}

TEST_F(Alarms, TableLoadsTwelveKeysInOrderWithTheirDefaults) {
    start();
    sim.calls.clear();
    tickAt(1, 1);
    std::vector<std::string> reads;
    for (const auto& c : sim.calls)
        if (c.rfind("GetPrivateProfileIntA", 0) == 0) reads.push_back(c.substr(22, c.find(sim.settingsFile()) - 22));
    const std::vector<std::string> expected{"timer,cc1,0,", "timer,cc2,0,", "timer,cc3,0,",  "timer,cc4,0,",
                                            "timer,ct1,0,", "timer,ct2,7,", "timer,ct3,12,", "timer,ct4,15,",
                                            "timer,cm1,0,", "timer,cm2,0,", "timer,cm3,0,",  "timer,cm4,0,"};
    EXPECT_EQ(reads, expected);
    EXPECT_EQ(fields().hour, (std::array<std::string, kAlarmSlots>{"0", "7", "12", "15"}));
    EXPECT_EQ(fields().minute, (std::array<std::string, kAlarmSlots>{"0", "0", "0", "0"}));
    EXPECT_FALSE(sim.dialogVisible) << "created hidden";
}

TEST_F(Alarms, StartedInsideAnAlarmsMinuteAnnouncesAtTheFirstTick) {
    start("[timer]\ncc2=1\nct2=7\ncm2=5\n");
    EXPECT_EQ(tickAt(7, 5, 40), Texts{"Get on 7:05 by Timer 2"});
}

TEST_F(Alarms, SecondSlotOfTheSameTimeWaitsForTheFirstBoxWithinTheMinute) {
    start("[timer]\ncc1=1\nct1=7\ncm1=5\ncc2=1\nct2=7\ncm2=5\n");
    sim.onMsgBox = [&](const sim::MsgBoxCall&) { EXPECT_EQ(sim.openBoxes, 1); };
    EXPECT_EQ(tickAt(7, 5), (Texts{"Get on 7:05 by Timer 1", "Get on 7:05 by Timer 2"}));
    EXPECT_EQ(sim.maxOpenBoxes, 1);

    // Dismissed only in the next minute: the fresh sample no longer matches the second slot.
    sim.onMsgBox = [&](const sim::MsgBoxCall&) { sim.setTime(2026, 12, 21, 7, 6, 0); };
    sim.setTime(2026, 12, 21, 7, 4, 0);  // a minute before, so that 7:05 is a new minute again
    sim.tick();
    sim.setTime(2026, 12, 21, 7, 5, 0);
    const size_t before = sim.msgBoxes.size();
    sim.tick();
    EXPECT_EQ(sim.msgBoxes.size() - before, 1u);
}

TEST_F(Alarms, EditsInTheOpenDialogCountBeforeOk) {
    start();
    tickAt(6, 0);
    choose("ta");
    ASSERT_TRUE(sim.dialogVisible);
    fields().check[1] = 1;
    fields().hour[1] = "6";
    fields().minute[1] = "30";
    EXPECT_EQ(tickAt(6, 30), Texts{"Get on 6:30 by Timer 2"}) << "the dialog is still open";
    EXPECT_FALSE(std::filesystem::exists(sim.settingsFile())) << "nothing written before OK";
    form->Command1_Click();
    EXPECT_FALSE(sim.dialogVisible);
    EXPECT_EQ(ini(),
              "[timer]\r\ncc1=0\r\ncc2=1\r\ncc3=0\r\ncc4=0\r\nct1=0\r\nct2=6\r\nct3=12\r\nct4=15\r\n"
              "cm1=0\r\ncm2=30\r\ncm3=0\r\ncm4=0\r\n");
}

TEST_F(Alarms, OkSavesTextsExactlyAsTyped) {
    start();
    tickAt(1, 1);
    choose("ta");
    fields().hour[0] = "abc";
    fields().hour[1] = "07";
    fields().minute[2] = "";
    fields().minute[3] = " 5";
    form->Command1_Click();
    const std::string file = ini();
    for (const char* line : {"ct1=abc\r\n", "ct2=07\r\n", "cm3=\r\n", "cm4= 5\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in " << file;
}

TEST_F(Alarms, CancelRestoresTheLatestSnapshotInDecimalForm) {
    start("[timer]\nct1=07\n");
    tickAt(1, 1);
    EXPECT_EQ(fields().hour[0], "7") << "loaded through the integer reading";
    fields().hour[0] = "07";
    fields().minute[0] = "6.5";
    choose("ta");  // first opening
    fields().hour[0] = "9";
    fields().check[2] = 1;
    choose("ta");  // second opening: a new snapshot of the fields as edited so far
    fields().hour[0] = "11";
    fields().check[2] = 0;
    fields().minute[1] = "abc";
    sim.calls.clear();
    form->Command2_Click();
    EXPECT_EQ(fields().hour[0], "9");
    EXPECT_EQ(fields().check[2], 1);
    EXPECT_EQ(fields().minute[0], "6") << "a fraction comes back as its nearest integer, half to even";
    EXPECT_EQ(fields().minute[1], "0");
    EXPECT_FALSE(sim.dialogVisible);
    EXPECT_EQ(sim.calls, (std::vector<std::string>{"DialogFieldsChanged", "DialogHide"})) << "nothing written";
}

TEST_F(Alarms, TextThatIsNoNumberSurvivesOpeningAndCancel) {
    start();
    tickAt(1, 1);
    fields().hour[3] = "abc";
    fields().minute[3] = "";
    choose("ta");
    fields().hour[3] = "5";
    form->Command2_Click();
    EXPECT_EQ(fields().hour[3], "abc");
    EXPECT_EQ(fields().minute[3], "");
}

TEST_F(Alarms, StoredSlotThatIsNoPlainNumberNeverRingsAndShowsAsTyped) {
    // 10^2999 + 7, 3000 digits: the integer reading takes it modulo 2^32, as 7.
    const std::string digits3000 = "1" + std::string(2998, '0') + "7";
    struct Case {
        std::string hour, minute;  // the stored texts, as "OK" wrote them
        std::string shownHour, shownMinute;
        int h, m;  // a minute to try: where it rings, or where the integer reading made it ring
        bool rings;
    } cases[] = {
        {"7", "05", "7", "5", 7, 5, true},                    // numbers read back as their value
        {"-0", "0", "0", "0", 0, 0, true},                    // a minus zero is zero
        {"abc", "0", "abc", "0", 0, 0, false},                // read as 0 by the integer reading
        {"7", "abc", "7", "abc", 7, 0, false},                // likewise the minute
        {"", "30", "", "30", 7, 30, false},                   // empty: not the default 7 of slot 2
        {"7.5", "0", "7.5", "0", 7, 0, false},                // read as 7
        {"7abc", "0", "7abc", "0", 7, 0, false},              // read as 7
        {digits3000, "0", digits3000, "0", 7, 0, false},      // past the 32-bit range
        {"00000000000007", "0", "7", "0", 7, 0, true},        // leading zeros are allowed
        {"4294967303", "0", "4294967303", "0", 7, 0, false},  // 2^32 + 7: read as 7
        {"\xEF\xBC\x97\xE6\x99\x82", "0", "\xEF\xBC\x97\xE6\x99\x82", "0", 7, 0, false},  // a full-width 7 and a kanji
        {"0x7", "0", "0x7", "0", 7, 0, false},                                            // read as 7 by its prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hour '" + c.hour.substr(0, 20) + "', minute '" + c.minute + "'");
        Rig r("[timer]\ncc2=1\nct2=" + c.hour + "\ncm2=" + c.minute + "\n");
        sim::SimPlatform& p = r.sim;
        p.setTime(2026, 12, 20, 3, 3, 0);
        p.tick();  // the first check loads the table
        ASSERT_TRUE(p.dialogFields);
        EXPECT_EQ(p.dialogFields->hour[1], c.shownHour);
        EXPECT_EQ(p.dialogFields->minute[1], c.shownMinute);
        p.setTime(2026, 12, 20, c.h, c.m, 0);
        p.tick();
        EXPECT_EQ(p.msgBoxes.size(), c.rings ? 1u : 0u);
        // "OK" saves the text as it stands.
        r.form.Command1_Click();
        EXPECT_NE(readFile(p.settingsFile()).find("ct2=" + c.shownHour + "\n"), std::string::npos);
    }
}

TEST_F(Alarms, CancelGivesBackSevenForAnHourThatReadZeroSeven) {
    start();
    tickAt(1, 1);
    fields().hour[0] = "07";
    choose("ta");
    form->Command2_Click();
    EXPECT_EQ(fields().hour[0], "7");
}

TEST_F(Alarms, CloseBoxDropsTheEditsAndTheNextUseReloads) {
    start("[timer]\ncc1=1\nct1=7\ncm1=5\n");
    tickAt(1, 1);
    choose("ta");
    fields().hour[0] = "8";
    const std::string before = ini();
    form->F3_CloseBox();
    EXPECT_FALSE(form->F3().exists());
    EXPECT_EQ(sim.dialogFields, nullptr);
    EXPECT_EQ(ini(), before) << "nothing saved";
    EXPECT_EQ(tickAt(7, 5), Texts{"Get on 7:05 by Timer 1"}) << "the next check reloads the file";
    EXPECT_FALSE(sim.dialogVisible);
    choose("ta");
    EXPECT_EQ(fields().hour[0], "7");
    EXPECT_TRUE(sim.dialogVisible);
}

TEST_F(Alarms, DialogClosedWhileABoxIsOpenComesBackForTheNextSlot) {
    start("[timer]\ncc1=1\nct1=7\ncm1=5\ncc2=1\nct2=7\ncm2=5\n");
    tickAt(1, 1);
    choose("ta");
    fields().minute[1] = "6";  // an unsaved edit that the close box drops
    sim.onMsgBox = [&](const sim::MsgBoxCall& b) {
        if (b.text == "Get on 7:05 by Timer 1") form->F3_CloseBox();
    };
    EXPECT_EQ(tickAt(7, 5), (Texts{"Get on 7:05 by Timer 1", "Get on 7:05 by Timer 2"}));
}

}  // namespace
}  // namespace tw::test
