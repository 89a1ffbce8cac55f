/*
 * Measures what one sampling round of network interface counters costs, inside a private network
 * namespace that holds a chosen number of links. benchNamespace makes one BenchNamespace per link
 * count on first use and keeps it. Each benchmark opens its netlink socket or interface table
 * inside that namespace. Two benchmarks time a bare netlink dump (RTM_GETLINK or RTM_GETSTATS)
 * parsed by rawDump, which sets the floor. The third times InterfaceSampler::sample plus
 * LiveGridTexts::rows over TNic entries built from one table read, and every benchmark skips with
 * an error when the namespace or socket cannot be had.
 */
#include "acquisition/LiveGridTexts.h"
#include "acquisition/NetlinkInterfaceTable.h"
#include "acquisition/NicSampling.h"
#include "acquisition/TNic.h"
#include "config/TSprache.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sched.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// A network namespace of the benchmark's own with `count` interfaces: lo, veth
// pairs and one ifb when the count is even. Entered only while a socket is
// made, so the sockets see its table while the thread stays where it was.
class BenchNamespace
{
public:
    // The interfaces come to exactly `count`: for 4, (4-1)/2 = 1 veth pair gives va0 and vb0,
    // (4-1)%2 = 1 adds ifb0, and lo makes 4; for 64, 31 pairs give 62, and lo plus ifb0 make 64.
    // The name holds the pid and the count, so different counts and different runs get separate
    // namespaces.
    explicit BenchNamespace(int count)
        : m_name(QStringLiteral("np-bench-%1-%2").arg(::getpid()).arg(count))
    {
        // The result of adding the namespace is not kept; ok comes from bringing lo up and from
        // the link adds, and each later step runs only while all steps before it succeeded.
        ip({"netns", "add", m_name});
        ok = ip({"-n", m_name, "link", "set", "lo", "up"});
        for (int i = 0; ok && i < (count - 1) / 2; ++i)
            ok = ip({"-n", m_name, "link", "add", QStringLiteral("va%1").arg(i), "type", "veth", "peer", "name",
                     QStringLiteral("vb%1").arg(i)});
        if (ok && (count - 1) % 2 == 1)
            ok = ip({"-n", m_name, "link", "add", "ifb0", "type", "ifb"});
    }
    // Runs even when construction failed, and the delete's result is ignored.
    ~BenchNamespace() { ip({"netns", "delete", m_name}); }

    // Runs `make` inside the namespace (a socket made there stays bound to it).
    template <typename F> bool inside(F make) const
    {
        // The current namespace is opened first so the thread can return to it; both descriptors
        // are closed on every path.
        const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int there = ::open(QFile::encodeName(QStringLiteral("/run/netns/") + m_name).constData(),
                                 O_RDONLY | O_CLOEXEC);
        // make runs only when both opens and the switch succeed; the result is also false when
        // switching back fails, so true means the thread is home again.
        bool entered = home >= 0 && there >= 0 && ::setns(there, CLONE_NEWNET) == 0;
        if (entered) {
            make();
            entered = ::setns(home, CLONE_NEWNET) == 0;
        }
        if (home >= 0)
            ::close(home);
        if (there >= 0)
            ::close(there);
        return entered;
    }

    bool ok = false;

private:
    // Runs iproute2's ip with a 30 second limit; it is true only for a normal exit with code 0, so
    // a missing binary, a timeout or a refusal all read as failure.
    static bool ip(const QStringList& arguments)
    {
        QProcess p;
        p.start(QStringLiteral("ip"), arguments);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_name;
};

BenchNamespace& benchNamespace(int count)
{
    // One namespace per link count, made on the first request and kept until static destruction,
    // so every benchmark and repetition with the same argument shares it; a failed one is kept too
    // and is not retried.
    static std::map<int, std::unique_ptr<BenchNamespace>> made;
    auto& ns = made[count];
    if (!ns)
        ns = std::make_unique<BenchNamespace>(count);
    return *ns;
}

// Byte counters of one link as the dump reported them; rx and tx stay 0 when the message carried
// no matching stats attribute.
struct LinkCounters
{
    int index;
    uint64_t rx;
    uint64_t tx;
};

// The floor: one dump on a raw socket, every link's 64-bit byte counters,
// nothing else. RTM_GETLINK sends each link whole; RTM_GETSTATS only the
// counters asked for.
bool rawDump(int fd, uint16_t type, uint32_t seq, std::vector<char>& buffer, std::vector<LinkCounters>& out)
{
    // Zero-initialised, so every body field left unset is 0; the union lets one request carry
    // either body.
    struct
    {
        nlmsghdr h;
        union {
            ifinfomsg i;
            if_stats_msg s;
        };
    } request{};
    const bool stats = type == RTM_GETSTATS;
    // The length counts only the body that this message type uses.
    request.h.nlmsg_len = NLMSG_LENGTH(stats ? sizeof(if_stats_msg) : sizeof(ifinfomsg));
    request.h.nlmsg_type = type;
    request.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.h.nlmsg_seq = seq;
    // filter_mask limits the stats reply to the 64-bit link counters, which keeps each message
    // small.
    if (stats)
        request.s.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    if (::send(fd, &request, request.h.nlmsg_len, 0) < 0)
        return false;
    // out is emptied only after the request went out; a failed dump leaves the links parsed so far
    // in it.
    out.clear();
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        // A dump can span several recv calls; only NLMSG_DONE ends it successfully, and any other
        // message type, an error reply included, fails it.
        if (n <= 0)
            return false;
        int left = static_cast<int>(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE)
                return true;
            if (h->nlmsg_type != (stats ? uint16_t{RTM_NEWSTATS} : uint16_t{RTM_NEWLINK}))
                return false;
            const size_t head = stats ? sizeof(if_stats_msg) : sizeof(ifinfomsg);
            LinkCounters c{stats ? static_cast<int>(static_cast<if_stats_msg*>(NLMSG_DATA(h))->ifindex)
                                 : static_cast<ifinfomsg*>(NLMSG_DATA(h))->ifi_index,
                           0, 0};
            const uint16_t wanted = stats ? uint16_t{IFLA_STATS_LINK_64} : uint16_t{IFLA_STATS64};
            int attrs = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(head));
            // Attributes start after the body rounded up to netlink alignment, and attrs is what
            // remains of the message after that body.
            auto* first = reinterpret_cast<rtattr*>(static_cast<char*>(NLMSG_DATA(h)) + NLMSG_ALIGN(head));
            for (rtattr* a = first; RTA_OK(a, attrs); a = RTA_NEXT(a, attrs)) {
                // The wanted attribute differs per type (IFLA_STATS64 in a link message,
                // IFLA_STATS_LINK_64 in a stats message); memcpy reads it whatever its alignment,
                // and a payload shorter than the struct is ignored.
                if (a->rta_type == wanted && RTA_PAYLOAD(a) >= sizeof(rtnl_link_stats64)) {
                    rtnl_link_stats64 s;
                    std::memcpy(&s, RTA_DATA(a), sizeof s);
                    c.rx = s.rx_bytes;
                    c.tx = s.tx_bytes;
                }
            }
            out.push_back(c);
        }
    }
}

void rawDumps(benchmark::State& state, uint16_t type)
{
    BenchNamespace& ns = benchNamespace(static_cast<int>(state.range(0)));
    int fd = -1;
    // The socket is made inside the namespace and stays bound to it, so the dumps see only its
    // links while the thread runs in its own namespace.
    if (!ns.ok || !ns.inside([&] { fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE); }) || fd < 0) {
        state.SkipWithError("no namespace of our own (needs root and iproute2)");
        return;
    }
    // The receive buffer holds 32768 bytes and is reused for every dump; links is reserved up
    // front so that push_back does not allocate while timing.
    std::vector<char> buffer(32768);
    std::vector<LinkCounters> links;
    links.reserve(512);
    // Each dump carries the next sequence number, starting at 1.
    uint32_t seq = 0;
    for (auto _ : state) {
        if (!rawDump(fd, type, ++seq, buffer, links)) {
            state.SkipWithError("dump failed");
            break;
        }
        benchmark::DoNotOptimize(links.data());
    }
    ::close(fd);
    // Reports the link count of the last dump, whether it was complete or cut short.
    state.counters["links"] = static_cast<double>(links.size());
}

void BM_RawNetlinkDump(benchmark::State& state)
{
    rawDumps(state, RTM_GETLINK);
}
// The arguments are the namespace's link counts, 4 and 64.
BENCHMARK(BM_RawNetlinkDump)->Arg(4)->Arg(64);

void BM_RawStatsDump(benchmark::State& state)
{
    rawDumps(state, RTM_GETSTATS);
}
BENCHMARK(BM_RawStatsDump)->Arg(4)->Arg(64);

// One adapter engine tick without widgets: the read, every entry fed, and the
// six live grid texts of every entry.
void BM_NicEngineTick(benchmark::State& state)
{
    BenchNamespace& ns = benchNamespace(static_cast<int>(state.range(0)));
    NetlinkInterfaceTable table;
    bool opened = false;
    // table.open runs inside the namespace; opened stays false when inside did not get to run it.
    if (!ns.ok || !ns.inside([&] { opened = table.open(); }) || !opened) {
        state.SkipWithError("no namespace of our own (needs root and iproute2)");
        return;
    }
    std::vector<IfRow> rows;
    if (!table.read(rows)) {
        state.SkipWithError("interface table unavailable");
        return;
    }
    // One entry per row of the first read, each shown live so that rows() formats all of them; all
    // entries point at ctx, which must outlive them.
    SampleContext ctx{1000, true};
    std::vector<std::unique_ptr<TNic>> owned;
    std::vector<TNic*> v;
    for (const IfRow& r : rows) {
        owned.push_back(std::make_unique<TNic>(&ctx));
        owned.back()->setIdentity(r, false);
        owned.back()->anzeigen_live = true;
        owned.back()->maxspeed = 125000;
        v.push_back(owned.back().get());
    }
    // The shipped German texts, as the program formats with them.
    QTemporaryDir home;
    // NETZPEGEL_HOME points at a fresh temporary folder that receives the shipped language file
    // from the resources, so Laden finds it there; the folder goes away when home leaves scope.
    qputenv("NETZPEGEL_HOME", QFile::encodeName(home.path()));
    QFile::copy(QStringLiteral(":/shipped/deutsch.lan"), QDir(home.path()).filePath(QStringLiteral("deutsch.lan")));
    TSprache sprache;
    sprache.Laden(QStringLiteral("deutsch.lan"));
    InterfaceSampler sampler;
    LiveGridTexts texts;
    const int base = 1024;
    // Each iteration is one full tick: a fresh table read paired with the entries, then the six
    // texts of every entry; a failed read ends the run.
    for (auto _ : state) {
        if (!sampler.sample(table, v)) {
            state.SkipWithError("link dump failed");
            break;
        }
        const std::vector<LiveGridRow> grid = texts.rows(v, base, sprache);
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["links"] = static_cast<double>(v.size());
}
BENCHMARK(BM_NicEngineTick)->Arg(4)->Arg(64);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the shipped files are resources of the core library
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
