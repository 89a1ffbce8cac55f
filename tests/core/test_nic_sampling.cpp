/*
 * Checks that InterfaceSampler credits each TNic entry with the growth of the fake interface-table
 * row that carries its interface index, however the rows are ordered and whichever rows come and
 * go, and that it offers rows without an entry through appeared(). The fixture builds entries from
 * the table's current rows, so each test sets its rows before makeEntries. owned keeps the entries
 * alive while v holds the raw pointers handed to the sampler. Later tests cover failed and closed
 * reads, entries the sampler leaves alone, the live grid's cell texts across ticks and bases, and
 * liveGridRowCount.
 */
#include "acquisition/LiveGridTexts.h"
#include "acquisition/NicSampling.h"
#include "acquisition/TNic.h"
#include "config/TSprache.h"
#include "fakes/FakeInterfaceTable.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

class NicSamplingTest : public testing::Test
{
protected:
    // A table that cannot be opened ends the test here, before any sampling.
    void SetUp() override { ASSERT_TRUE(table.open()); }

    // One entry per row, as start-up makes them; all sampled through the live grid.
    void makeEntries(bool sonderModus = false)
    {
        // Entries follow the rows' current order, so v[i] belongs to rows()[i] at the time of the
        // call.
        for (const IfRow& r : table.rows()) {
            auto nic = std::make_unique<TNic>(&ctx);
            nic->setIdentity(r, sonderModus);
            nic->anzeigen_live = true;
            // The raw pointer is taken before the move; moving the unique_ptr leaves the TNic
            // where it is, so the pointer stays valid while owned holds it.
            v.push_back(nic.get());
            owned.push_back(std::move(nic));
        }
    }

    TNic* addDfu()
    {
        // A dial-up entry gets no row identity; it is appended after any entries from makeEntries,
        // so its totals come last in expectTotals.
        auto nic = std::make_unique<TNic>(&ctx);
        nic->setDfuIdentity(QStringLiteral("DFU"));
        nic->anzeigen_live = true;
        v.push_back(nic.get());
        owned.push_back(std::move(nic));
        return v.back();
    }

    // Expected totals as {received, send} per entry.
    void expectTotals(const std::vector<std::pair<long double, long double>>& totals)
    {
        // The count must match, or the per-entry loop would read past one of the two vectors.
        ASSERT_EQ(totals.size(), v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            EXPECT_EQ(v[i]->get_gesamt_received(), totals[i].first);
            EXPECT_EQ(v[i]->get_gesamt_send(), totals[i].second);
        }
    }

    // True only when the table could be read; a failed read or a closed table gives false.
    bool sample() { return sampler.sample(table, v); }

    // Every entry keeps a pointer to ctx; it is declared before owned, so it is destroyed after
    // the entries.
    SampleContext ctx{1000, false};
    FakeInterfaceTable table;
    InterfaceSampler sampler;
    std::vector<std::unique_ptr<TNic>> owned;
    std::vector<TNic*> v;
};

} // namespace

// The first sample takes the counters as they stand as totals; later ones add the growth, e.g.
// eth0 200 + 30 = 230 received, with 30 as that tick's rate.
TEST_F(NicSamplingTest, RowsFeedTheEntryWithTheirInterfaceIndex)
{
    table.setRows({FakeInterfaceTable::row(1, "lo", 100, 10), FakeInterfaceTable::row(2, "eth0", 200, 20),
                   FakeInterfaceTable::row(5, "wlan0", 500, 50)});
    makeEntries();
    ASSERT_TRUE(sample());
    expectTotals({{100, 10}, {200, 20}, {500, 50}});

    table.addOctets(1, 1, 2);
    table.addOctets(2, 30, 40);
    table.addOctets(5, 5000, 6000);
    ASSERT_TRUE(sample());
    expectTotals({{101, 12}, {230, 60}, {5500, 6050}});
    EXPECT_EQ(v[2]->get_rate_received(), 5000);
    EXPECT_EQ(v[2]->get_rate_send(), 6000);
    // One table read per sample call.
    EXPECT_EQ(table.readCount(), 2);
    EXPECT_TRUE(sampler.appeared().empty());
}

TEST_F(NicSamplingTest, SonderModusIdsThatCollideStillCountApart)
{
    // 65539 and 131075 both end in 0003: their interface indexes tell them apart.
    table.setRows({FakeInterfaceTable::row(65539, "a", 100, 10), FakeInterfaceTable::row(131075, "b", 200, 20)});
    makeEntries(true);
    // In this mode both IDs come out equal, so only the interface index can keep the two entries
    // apart.
    ASSERT_EQ(v[0]->Index, QStringLiteral("0003"));
    ASSERT_EQ(v[1]->Index, QStringLiteral("0003"));
    // Swapping the rows rules out matching by position: b still gets its 7, 200 + 7 = 207.
    table.setRows({table.rows()[1], table.rows()[0]});
    table.addOctets(131075, 7, 0);
    ASSERT_TRUE(sample());
    expectTotals({{100, 10}, {207, 20}});
}

// Interfaces come and go between ticks; every adapter counts exactly its own
// counters' growth, nothing twice, whatever position its row has.
TEST_F(NicSamplingTest, AdaptersCountTheirOwnRowsWhileOthersComeAndGo)
{
    table.setRows({FakeInterfaceTable::row(1, "lo", 1000, 1000), FakeInterfaceTable::row(2, "eth0", 2000, 2000),
                   FakeInterfaceTable::row(5, "wlan0", 5000, 5000)});
    makeEntries();
    ASSERT_TRUE(sample());
    std::vector<std::pair<long double, long double>> expected = {{1000, 1000}, {2000, 2000}, {5000, 5000}};
    // Index of each entry's row, in the entries' order, so expected[k] belongs to v[k].
    const uint32_t indexes[] = {1, 2, 5};
    // Grows every present row; returns the indexes the sampler offered as new.
    auto tick = [&](uint64_t in, uint64_t out) {
        for (size_t k = 0; k < 3; ++k) {
            // expected grows only for rows addOctets reports as present, so a removed row must
            // leave its entry's totals unchanged.
            if (table.addOctets(indexes[k], in, out)) {
                expected[k].first += in;
                expected[k].second += out;
            }
        }
        // tun0 grows every tick but has no entry, so it is the one index every tick offers as new.
        table.addOctets(3, 999, 999);
        EXPECT_TRUE(sample());
        expectTotals(expected);
        std::vector<uint32_t> appeared;
        for (const IfRow& r : sampler.appeared())
            appeared.push_back(r.index);
        return appeared;
    };
    auto without = [&](uint32_t index) {
        std::vector<IfRow> r = table.rows();
        std::erase_if(r, [&](const IfRow& x) { return x.index == index; });
        table.setRows(r);
    };

    // A row inserted before wlan0.
    table.setRows({table.rows()[0], table.rows()[1], FakeInterfaceTable::row(3, "tun0", 3000, 3000), table.rows()[2]});
    EXPECT_EQ(tick(10, 20), std::vector<uint32_t>{3});
    // eth0, below wlan0, removed; wlan0 keeps counting.
    IfRow eth = *std::find_if(table.rows().begin(), table.rows().end(), [](const IfRow& r) { return r.index == 2; });
    without(2);
    EXPECT_EQ(tick(100, 200), std::vector<uint32_t>{3});
    // Rows served in reverse order.
    std::reverse(table.rows().begin(), table.rows().end());
    EXPECT_EQ(tick(1000, 2000), std::vector<uint32_t>{3});
    // eth0 back under its index, with traffic from while it was gone: counted once, now.
    eth.inOctets += 500;
    eth.outOctets += 600;
    expected[1].first += 500;
    expected[1].second += 600;
    table.rows().push_back(eth);
    EXPECT_EQ(tick(10000, 20000), std::vector<uint32_t>{3});
    // 500 from while eth0 was away plus this tick's 10000, counted once in the rate of the tick it
    // returns.
    EXPECT_EQ(v[1]->get_rate_received(), 10500);
    // lo, the lowest index, removed.
    without(1);
    EXPECT_EQ(tick(7, 8), std::vector<uint32_t>{3});
}

TEST_F(NicSamplingTest, AGoneInterfaceShowsNoRateAndKeepsItsTotals)
{
    table.setRows({FakeInterfaceTable::row(1, "lo", 100, 10), FakeInterfaceTable::row(2, "eth0", 200, 20)});
    makeEntries();
    ASSERT_TRUE(sample());
    table.addOctets(2, 50, 60);
    ASSERT_TRUE(sample());
    EXPECT_EQ(v[1]->get_rate_received(), 50);
    // Only lo stays; eth0's rates drop to 0 while its totals stay at 250 and 80.
    table.setRows({table.rows()[0]});
    ASSERT_TRUE(sample());
    EXPECT_EQ(v[1]->get_rate_received(), 0);
    EXPECT_EQ(v[1]->get_rate_send(), 0);
    expectTotals({{100, 10}, {250, 80}});
}

TEST_F(NicSamplingTest, RowsWithoutAnEntryAreOfferedAndTheDialUpEntryIsLeftAlone)
{
    table.setRows({FakeInterfaceTable::row(1, "lo", 100, 10)});
    makeEntries();
    TNic* dfu = addDfu();
    table.setRows({FakeInterfaceTable::row(1, "lo", 100, 10), FakeInterfaceTable::row(3, "eth1", 300, 30),
                   FakeInterfaceTable::row(2, "eth0", 200, 20)});
    ASSERT_TRUE(sample());
    // The dial-up entry is not fed from any row: its totals and values stay 0.
    expectTotals({{100, 10}, {0, 0}});
    EXPECT_EQ(dfu->get_wert_received(), 0);
    EXPECT_EQ(dfu->get_wert_send(), 0);
    ASSERT_EQ(sampler.appeared().size(), 2u);
    // Offered in index order even though eth1 (3) was served before eth0 (2).
    EXPECT_EQ(sampler.appeared()[0].name, QStringLiteral("eth0")) << "in index order";
    EXPECT_EQ(sampler.appeared()[1].name, QStringLiteral("eth1"));
    // An offered row carries its counters as read.
    EXPECT_EQ(sampler.appeared()[1].inOctets, 300u);

    // A failed read offers nothing.
    table.setReadFails(true);
    // A failed read also empties the list offered by the previous sample.
    EXPECT_FALSE(sample());
    EXPECT_TRUE(sampler.appeared().empty());
}

TEST_F(NicSamplingTest, FiveHundredInterfacesComingAndGoing)
{
    std::vector<IfRow> rows;
    for (uint32_t i = 1; i <= 500; ++i)
        rows.push_back(FakeInterfaceTable::row(i * 7, QStringLiteral("veth%1").arg(i), i, i));
    table.setRows(rows);
    makeEntries();
    ASSERT_TRUE(sample());
    // Every other interface goes; the others grow by 1000 a tick; the gone ones
    // grow by 5 while away and come back.
    std::vector<IfRow> half;
    // Rows at even positions stay; the others leave the table.
    for (size_t i = 0; i < rows.size(); i += 2)
        half.push_back(rows[i]);
    table.setRows(half);
    for (int tick = 0; tick < 3; ++tick) {
        for (IfRow& r : table.rows())
            r.inOctets += 1000;
        ASSERT_TRUE(sample());
    }
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].inOctets = i % 2 == 0 ? rows[i].inOctets + 3000 : rows[i].inOctets + 5;
    table.setRows(rows);
    ASSERT_TRUE(sample());
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i]->get_gesamt_received(), static_cast<long double>(rows[i].inOctets));
    }
    EXPECT_TRUE(sampler.appeared().empty());
}

TEST_F(NicSamplingTest, EntriesWithBothFlagsOffKeepTheirTotals)
{
    table.setRows({FakeInterfaceTable::row(1, "a", 100, 10), FakeInterfaceTable::row(2, "b", 200, 20),
                   FakeInterfaceTable::row(3, "c", 300, 30)});
    makeEntries();
    // Graph alone still has b sampled: 200 + 3 × 1000 = 3200.
    v[1]->anzeigen_live = false;
    v[1]->anzeigen_graph = true;
    v[2]->anzeigen_live = false;
    for (int tick = 0; tick < 3; ++tick) {
        table.addOctets(1, 1000, 1000);
        table.addOctets(2, 1000, 1000);
        table.addOctets(3, 1000000, 1000000);
        ASSERT_TRUE(sample());
    }
    // c has both flags off: not even its starting counters are taken, so its totals stay 0.
    expectTotals({{3100, 3010}, {3200, 3020}, {0, 0}});
    EXPECT_EQ(v[2]->get_wert_received(), 0);
}

TEST_F(NicSamplingTest, FailedReadUpdatesNothing)
{
    table.setRows({FakeInterfaceTable::row(1, "lo", 100, 10), FakeInterfaceTable::row(2, "eth0", 200, 20)});
    makeEntries();
    ASSERT_TRUE(sample());
    table.addOctets(1, 5, 5);
    table.addOctets(2, 7, 7);

    table.setReadFails(true);
    // The read fails after both rows grew; neither totals nor values change.
    EXPECT_FALSE(sample());
    expectTotals({{100, 10}, {200, 20}});
    for (TNic* nic : v) {
        long double s = 0, r = 0;
        // Fills send first, then received; current values equal the previous ones after the failed
        // read.
        nic->get_alte_werte(s, r);
        EXPECT_EQ(nic->get_wert_received(), r);
        EXPECT_EQ(nic->get_wert_send(), s);
    }
    // The failed read still counts as a read of the table.
    EXPECT_EQ(table.readCount(), 2);

    table.setReadFails(false);
    table.close();
    // A closed table also gives false and changes nothing.
    EXPECT_FALSE(sample());
    expectTotals({{100, 10}, {200, 20}});

    ASSERT_TRUE(table.open());
    ASSERT_TRUE(sample());
    // Growth from while reads failed is counted once after reopening: 100 + 5, 200 + 7.
    expectTotals({{105, 15}, {207, 27}});
}

TEST_F(NicSamplingTest, LiveGridTextsForTwoTicks)
{
    TempHome home;
    // Unit names per base: the formatting picks the list by base.
    home.write("units.lan",
               "[Quantities_1000]\n0=B\n1=KB\n2=MB\n3=GB\n4=TB\n5=PB\n6=EB\n7=ZB\n8=YB\n"
               "[Quantities_1024]\n0=B\n1=KiB\n2=MiB\n3=GiB\n4=TiB\n5=PiB\n6=EiB\n7=ZiB\n8=YiB\n");
    TSprache sprache;
    ASSERT_TRUE(sprache.Laden("units.lan"));

    table.setRows({FakeInterfaceTable::row(1, "lo", 1500, 300), FakeInterfaceTable::row(2, "eth0", 10, 20),
                   FakeInterfaceTable::row(3, "wlan0", 2048000, 7)});
    makeEntries();
    v[1]->anzeigen_live = false;
    v[1]->anzeigen_graph = true;
    addDfu();
    // Header plus the three live entries (lo, wlan0, dial-up); eth0 has only its graph flag.
    EXPECT_EQ(liveGridRowCount(v), 4);

    // The first tick counts the counters as they stand (no first-sample cut
    // here) and is shown in base 1000; the second adds traffic, in base 1024.
    ASSERT_TRUE(sample());
    using Row = std::array<QString, 6>;
    auto cells = [](const LiveGridRow& r) { return Row{r.cells[0], r.cells[1], r.cells[2], r.cells[3], r.cells[4], r.cells[5]}; };
    // The texts object reuses texts for unchanged figures, so the later checks test that the reuse
    // still follows base, language and entry.
    LiveGridTexts texts; // kept across ticks, as the window keeps it
    std::vector<LiveGridRow> rows = texts.rows(v, 1000, sprache);
    ASSERT_EQ(rows.size(), 2u) << "eth0 is not live, the dial-up entry has a row of its own";
    // Name, send rate, receive rate, send total, receive total, ID.
    EXPECT_EQ(cells(rows[0]), (Row{"lo", "300.00 B", "1.50 KB", "300.00 B", "1.50 KB", "00000001"}));
    EXPECT_EQ(cells(rows[1]), (Row{"wlan0", "7.00 B", "2.05 MB", "7.00 B", "2.05 MB", "00000003"}));

    table.addOctets(1, 4000, 9000);
    table.addOctets(3, 3000000, 123456);
    ASSERT_TRUE(sample());
    rows = texts.rows(v, 1024, sprache);
    ASSERT_EQ(rows.size(), 2u);
    // Base 1024: sent rate 9000 / 1024 = 8.79 KiB, sent total 9300 / 1024 = 9.08 KiB.
    EXPECT_EQ(cells(rows[0]), (Row{"lo", "8.79 KiB", "3.91 KiB", "9.08 KiB", "5.37 KiB", "00000001"}));
    EXPECT_EQ(cells(rows[1]), (Row{"wlan0", "120.56 KiB", "2.86 MiB", "120.57 KiB", "4.81 MiB", "00000003"}));

    // Texts kept for unchanged figures must still follow what else they are made of.
    // The same unit names in both lists: only the base tells 2048 B apart.
    home.write("same.lan", "[Quantities_1000]\n0=B\n1=KB\n2=MB\n[Quantities_1024]\n0=B\n1=KB\n2=MB\n");
    // Reloaded into the same TSprache, so cached texts with the old unit names must not be reused.
    ASSERT_TRUE(sprache.Laden("same.lan")); // loaded anew in place, as the settings page does
    rows = texts.rows(v, 1024, sprache);
    EXPECT_EQ(cells(rows[0]), (Row{"lo", "8.79 KB", "3.91 KB", "9.08 KB", "5.37 KB", "00000001"}));
    rows = texts.rows(v, 1000, sprache);
    // Same figures in base 1000: 9000 sent is 9.00 KB, 5500 received total 5.50 KB.
    EXPECT_EQ(cells(rows[0]), (Row{"lo", "9.00 KB", "4.00 KB", "9.30 KB", "5.50 KB", "00000001"}));
    // Another entry in the row (lo hidden): its own texts, not the row's last ones.
    v[0]->anzeigen_live = false;
    rows = texts.rows(v, 1000, sprache);
    ASSERT_EQ(rows.size(), 1u);
    // wlan0 now in row 0: 123456 sent is 123.46 KB, 5048000 received total 5.05 MB.
    EXPECT_EQ(cells(rows[0]), (Row{"wlan0", "123.46 KB", "3.00 MB", "123.46 KB", "5.05 MB", "00000003"}));
}

TEST(LiveGridRowCount, HeaderPlusEveryLiveEntry)
{
    SampleContext ctx;
    TNic a(&ctx), b(&ctx), dfu(&ctx);
    dfu.setDfuIdentity(QStringLiteral("DFU"));
    // An empty list still has the header row.
    EXPECT_EQ(liveGridRowCount({}), 1);
    EXPECT_EQ(liveGridRowCount({&a, &b, &dfu}), 1);
    dfu.anzeigen_live = true;
    // The graph flag alone adds no row; the dial-up entry counts once it is live.
    b.anzeigen_graph = true;
    EXPECT_EQ(liveGridRowCount({&a, &b, &dfu}), 2);
    a.anzeigen_live = true;
    EXPECT_EQ(liveGridRowCount({&a, &b, &dfu}), 3);
}
