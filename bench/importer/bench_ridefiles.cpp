// Ride-file reading, each figure beside a baseline from the same run so the
// ratio holds on a busy machine: GPX tracks of 1, 4 and 16 hours, as text and as a file streamed
// from disk, against a bare QXmlStreamReader scan of the same text or file (and whether an hour of
// a long track costs what an hour of a short one does), 300 sealed control files opened
// and built into rides against bare secretbox opening of the same bytes, and
// a Tacx ride (RLV with its program) against reading the same two files.
#include "bench/support/benchratio.h"
#include "importer/gpxfileparser.h"
#include "importer/rlvfileparser.h"
#include "importer/vmrtfileparser.h"

#include <QFile>
#include <QTemporaryDir>

#include <QDateTime>
#include <QXmlStreamReader>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::importer::RlvFileParser;
using velomira::model::VideoInformation;

using namespace velomira;

namespace {

// The 1 and 16 hour tracks feed the ratios and the growth figures in main; the 4 hour track is
// measured without a ratio there.
constexpr int kGpxHours[] = {1, 4, 16};
constexpr int kControlFiles = 300;
constexpr int kControlFileSeconds = 1800;

// A winding climb at 1 Hz, about 8 m per second.
QString makeGpx(int seconds)
{
    QString gpx;
    // One point takes about 100 characters, so 140 for each leaves room and the text grows without
    // being copied again, even at the 57600 points of 16 hours.
    gpx.reserve(seconds * 140);
    gpx += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                          "<trk><trkseg>\n");
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < seconds; ++i) {
        // The latitude rises steadily, reaching about 48.46 degrees after 16 hours, so the longest
        // track still has valid coordinates and never repeats a position.
        const double lat = 45.0 + i * 0.00006;
        const double lon = 6.0 + 0.001 * std::sin(i / 120.0);
        const double ele = 700.0 + i * 0.05 + 3.0 * std::sin(i / 30.0);
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele><time>%4</time></trkpt>\n")
                   .arg(lat, 0, 'f', 7)
                   .arg(lon, 0, 'f', 7)
                   .arg(ele, 0, 'f', 1)
                   .arg(start.addSecs(i).toString(Qt::ISODate));
    }
    gpx += QStringLiteral("</trkseg></trk>\n</gpx>\n");
    return gpx;
}

// Keeps one text per length for the whole run. References into a std::map stay valid when other
// lengths are added, so callers may hold on to the result. An empty text marks an entry not built
// yet.
const QString& gpxText(int hours)
{
    static std::map<int, QString> texts;
    QString& text = texts[hours];
    if (text.isEmpty())
        text = makeGpx(hours * 3600);
    return text;
}

// The argument name becomes part of the benchmark name, as in BM_GpxParse/hours:16, and main
// refers to the benchmarks by those names. Changing it here means changing the pairs there.
void gpxHours(benchmark::internal::Benchmark* b)
{
    b->ArgName("hours");
    for (int hours : kGpxHours)
        b->Arg(hours);
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// Sealing and parsing both take their pieces from here. The bare opening works out its key as the
// XOR of the same three byte values, so these have to change together with that function.
importer::ControlFileKeyPieces benchPieces()
{
    return importer::ControlFileKeyPieces(QByteArray(32, '\x21'), QByteArray(32, '\x42'), QByteArray(32, '\x7e'));
}

// Writes a 20 byte header, then the point records and the section records of 12 bytes each. With
// 1800 points and 20 sections that is 20 + 12 * 1820 = 21860 bytes. The size does not depend on
// the seed, and the bare opening relies on all files being equally long.
QByteArray controlFileBody(int seed)
{
    const quint32 points = kControlFileSeconds;
    const quint32 sections = 20;
    // The zero fill matters: header bytes 5 to 7 and 16 to 19, and the last seven bytes of each
    // section record, are not written afterwards.
    QByteArray body(20 + 12 * (points + sections), '\0');
    char* data = body.data();
    std::memcpy(data, "VMRT", 4);
    data[4] = 1;
    qToLittleEndian<quint32>(points, data + 8);
    qToLittleEndian<quint32>(sections, data + 12);
    char* record = data + 20;
    for (quint32 k = 0; k < points; ++k, record += 12) {
        // The seed shifts the first value, so the 300 files hold different tracks. The largest
        // value is 450000000 + 299000 + 1259300 = 451558300, well inside a qint32.
        qToLittleEndian<qint32>(qint32(450000000 + seed * 1000 + k * 700), record);
        qToLittleEndian<qint32>(qint32(60000000 + 10000 * std::sin(k / 90.0)), record + 4);
        qToLittleEndian<qint32>(qint32(70000 + k * 4), record + 8);
    }
    // The record pointer carries on from the point loop, which puts the sections directly behind
    // the last point.
    for (quint32 s = 0; s < sections; ++s, record += 12) {
        qToLittleEndian<qint32>(qint32(s * 50000), record);
        record[4] = char(s % 10);
    }
    return body;
}

// Seals the files once, on the first call. Both control file benchmarks ask for them before their
// timed loops, so encryption is in neither figure and both open the same bytes.
const std::vector<QByteArray>& sealedControlFiles()
{
    static const std::vector<QByteArray> files = [] {
        importer::VmrtFileParser sealer({}, {}, benchPieces());
        std::vector<QByteArray> sealed;
        for (int i = 0; i < kControlFiles; ++i)
            sealed.push_back(sealer.encryptBytes(controlFileBody(i)));
        return sealed;
    }();
    return files;
}

RealLifeVideoDetails webDetails()
{
    return RealLifeVideoDetails(1, QStringLiteral("bench.vmrt"), QStringLiteral("Bench"), QString(), QString(), QDate(),
                                QUrl(), 0, 0, false, 0, 0.0f, false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                model::RideType::ROAD, 20.0);
}

// Walks to the end without looking at names or values, which leaves the bare cost of tokenising.
// atEnd() also turns true on an XML error, so malformed input ends the loop too.
qint64 countTokens(QXmlStreamReader& reader)
{
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return tokens;
}

void BM_GpxParse(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const QString& text = gpxText(hours);
    const importer::GpxFileParser parser({}, {});
    const std::vector<VideoInformation> video{VideoInformation::createForLocalVideo(QUrl(), 30.0, 0)};
    const RealLifeVideoDetails details(QStringLiteral("bench.gpx"), QStringLiteral("bench"), QString(),
                                       RealLifeVideoFileType::GPX);
    for (auto _ : state) {
        const RealLifeVideo ride = parser.parseXml(details, text, video);
        if (!ride.isValid())
            state.SkipWithError("GPX did not give a ride");
        benchmark::DoNotOptimize(ride.positions().size());
    }
    // Items are track points, 3600 for each hour, so tracks of different lengths can be compared
    // by time per point.
    state.SetItemsProcessed(state.iterations() * hours * 3600);
}
BENCHMARK(BM_GpxParse)->Apply(gpxHours);

void BM_GpxBareXmlScan(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const QString& text = gpxText(hours);
    for (auto _ : state) {
        // A reader goes through its input once, so each iteration needs a new one over the same
        // text.
        QXmlStreamReader reader(text);
        benchmark::DoNotOptimize(countTokens(reader));
    }
    state.SetItemsProcessed(state.iterations() * hours * 3600);
}
BENCHMARK(BM_GpxBareXmlScan)->Apply(gpxHours);

// The same track as a file beside its video, read as the local ride import reads it: streamed
// from the file rather than held whole as text.
struct GpxOnDisk
{
    // Owns the folder and removes it with its contents on destruction. The objects live in the
    // static map of gpxOnDisk, so the files last until the program ends.
    QTemporaryDir dir;
    QUrl gpx;
    QUrl video;
    explicit GpxOnDisk(int hours)
    {
        gpx = QUrl::fromLocalFile(dir.filePath(QStringLiteral("bench.gpx")));
        video = QUrl::fromLocalFile(dir.filePath(QStringLiteral("bench.mp4")));
        QFile file(gpx.toLocalFile());
        file.open(QIODevice::WriteOnly);
        file.write(gpxText(hours).toUtf8());
        // The temporary QFile creates an empty file and closes it at the end of the statement. The
        // video has the base name of the track, and its content is not needed because the
        // benchmark supplies the video information itself.
        QFile(video.toLocalFile()).open(QIODevice::WriteOnly);
    }
};

const GpxOnDisk& gpxOnDisk(int hours)
{
    static std::map<int, std::unique_ptr<GpxOnDisk>> files;
    // Indexing adds a null pointer for a length not seen before, and the test below then writes
    // the files for it. Later calls return the same files.
    auto& file = files[hours];
    if (!file)
        file = std::make_unique<GpxOnDisk>(hours);
    return *file;
}

void BM_GpxFile(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const GpxOnDisk& files = gpxOnDisk(hours);
    // The callback answers with fixed video information for whatever URL it gets, so no time goes
    // into probing a video.
    const importer::GpxFileParser parser(
        {files.video}, [](const QUrl& url) { return VideoInformation::createForLocalVideo(url, 30.0, 0); });
    for (auto _ : state) {
        const RealLifeVideo ride = parser.parseLocalGpxFile(files.gpx);
        if (!ride.isValid())
            state.SkipWithError("GPX file did not give a ride");
        benchmark::DoNotOptimize(ride.positions().size());
    }
    state.SetItemsProcessed(state.iterations() * hours * 3600);
}
BENCHMARK(BM_GpxFile)->Apply(gpxHours);

void BM_GpxBareFileScan(benchmark::State& state)
{
    const int hours = int(state.range(0));
    const GpxOnDisk& files = gpxOnDisk(hours);
    for (auto _ : state) {
        // Opened again in each iteration, so the baseline pays for opening and reading as the
        // parser does. Declared before the reader, which keeps a pointer to it and therefore has
        // to go first.
        QFile file(files.gpx.toLocalFile());
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        benchmark::DoNotOptimize(countTokens(reader));
    }
    state.SetItemsProcessed(state.iterations() * hours * 3600);
}
BENCHMARK(BM_GpxBareFileScan)->Apply(gpxHours);

void BM_ControlFilesOpenAndParse(benchmark::State& state)
{
    const auto& files = sealedControlFiles();
    const RealLifeVideoDetails details = webDetails();
    const std::vector<VideoInformation> video{
        VideoInformation::createForWebVideo(1, 1080, QStringLiteral("h264"), 30.0, 0, 0, 100)};
    const importer::ControlFileKeyPieces pieces = benchPieces();
    for (auto _ : state) {
        std::size_t positions = 0;
        for (const QByteArray& file : files) {
            // A new parser for each file puts its construction, key pieces included, into the
            // measured time.
            const importer::VmrtFileParser parser({}, {}, pieces);
            positions += parser.parseRemoteVmrtFile(details, file, video).positions().size();
        }
        if (positions == 0)
            state.SkipWithError("control files did not give rides");
        benchmark::DoNotOptimize(positions);
    }
    state.SetItemsProcessed(state.iterations() * kControlFiles);
}
BENCHMARK(BM_ControlFilesOpenAndParse)->Unit(benchmark::kMillisecond);

void BM_ControlFilesBareSecretboxOpen(benchmark::State& state)
{
    const auto& files = sealedControlFiles();
    // The XOR of the three byte values in benchPieces, repeated over the key length. If the two
    // drift apart, opening fails and the benchmark reports an error.
    unsigned char key[crypto_secretbox_KEYBYTES];
    for (unsigned char& byte : key)
        byte = 0x21 ^ 0x42 ^ 0x7e;
    // One buffer serves all files because they are equally long. It is 40 bytes larger than
    // needed, as the plain text lacks the 24 byte nonce and the 16 byte authentication tag.
    std::vector<unsigned char> plain(files.front().size());
    for (auto _ : state) {
        int failures = 0;
        for (const QByteArray& file : files) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
            // A sealed file starts with its nonce, followed by the tag and the encrypted bytes,
            // hence the offset and the shortened length. The call returns 0 or -1, so failures
            // counts downwards and is compared with 0 for inequality.
            failures += crypto_secretbox_open_easy(plain.data(), bytes + crypto_secretbox_NONCEBYTES,
                                                   file.size() - crypto_secretbox_NONCEBYTES, bytes, key);
        }
        if (failures != 0)
            state.SkipWithError("bare opening failed");
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetItemsProcessed(state.iterations() * kControlFiles);
}
BENCHMARK(BM_ControlFilesBareSecretboxOpen)->Unit(benchmark::kMillisecond);

// A Tacx ride of an hour at 25 fps: a mapping record every 250 frames, a
// program stretch every 50 m, and 500 information boxes.
class TacxRide
{
public:
    // Builds both binary files in memory. Each block after a file's first 8 bytes has a 12 byte
    // header that ends with the number of records and the size of one record; these have to agree
    // with the loops that follow.
    TacxRide()
    {
        const int mappings = 3600;
        QByteArray program;
        appendLe<quint16>(program, 1000);
        appendLe<quint16>(program, 1);
        // The number of blocks that follow: one here, three in the RLV file below.
        appendLe<qint32>(program, 1);
        appendLe<quint16>(program, 1020);
        appendLe<quint16>(program, 1);
        appendLe<qint32>(program, 600);
        // Record size: two floats and a qint32 make 12 bytes.
        appendLe<qint32>(program, 12);
        for (int i = 0; i < 600; ++i) {
            appendLe<float>(program, 50.0f);
            // The value changes every 20 stretches, or 1000 m, from -4 up to 4 in steps of 1.
            // Stretch 0 gets -4, stretch 179 gets 4 and stretch 180 starts again at -4.
            appendLe<float>(program, float((i / 20) % 9) - 4.0f);
            appendLe<qint32>(program, 0);
        }
        QByteArray rlv;
        appendLe<quint16>(rlv, 2000);
        appendLe<quint16>(rlv, 1);
        appendLe<qint32>(rlv, 3);
        appendLe<quint16>(rlv, 2010);
        appendLe<quint16>(rlv, 1);
        appendLe<qint32>(rlv, 1);
        // Record size: 522 bytes of name, a 4 byte float and 8 zero bytes make 534.
        appendLe<qint32>(rlv, 534);
        // Room for 261 UTF-16 units. The path has 18, so it fills 36 bytes and the rest stays
        // zero; a longer name than 261 units would write past the array.
        QByteArray name(522, '\0');
        const QString videoName = QStringLiteral("C:\\Rides\\Bench.avi");
        for (int i = 0; i < videoName.size(); ++i)
            qToLittleEndian<quint16>(videoName.at(i).unicode(), name.data() + 2 * i);
        rlv += name;
        appendLe<float>(rlv, 25.0f);
        rlv += QByteArray(8, '\0');
        appendLe<quint16>(rlv, 2020);
        appendLe<quint16>(rlv, 1);
        appendLe<qint32>(rlv, mappings);
        // Record size: a quint32 and a float make 8 bytes.
        appendLe<qint32>(rlv, 8);
        for (int i = 0; i < mappings; ++i) {
            // The last record is at 3599 * 250 = 899750, just below the 900000 that
            // BM_RlvParseHour gives for the video.
            appendLe<quint32>(rlv, quint32(i * 250));
            appendLe<float>(rlv, 0.3f + 0.05f * float(i % 5));
        }
        appendLe<quint16>(rlv, 2030);
        appendLe<quint16>(rlv, 1);
        appendLe<qint32>(rlv, 500);
        appendLe<qint32>(rlv, 8);
        for (int i = 0; i < 500; ++i) {
            // The boxes spread over the same range, the last one at 499 * 1800 = 898200.
            appendLe<qint32>(rlv, i * 1800);
            appendLe<qint32>(rlv, i);
        }
        write(QStringLiteral("Bench.pgmf"), program);
        write(QStringLiteral("Bench.rlv"), rlv);
        write(QStringLiteral("bench.mp4"), QByteArray());
    }

    QUrl url(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

private:
    // Callers name T explicitly, since it fixes the field width in the file: appendLe<quint16> of
    // 1000 adds the two bytes E8 03, where a plain int would add four.
    template <typename T>
    static void appendLe(QByteArray& bytes, T value)
    {
        char buffer[sizeof(T)];
        // A float is copied bit for bit into a quint32 first, so that the byte order is set on an
        // integer and the file comes out the same on any host.
        if constexpr (std::is_same_v<T, float>) {
            quint32 bits;
            std::memcpy(&bits, &value, sizeof bits);
            qToLittleEndian<quint32>(bits, buffer);
        } else {
            qToLittleEndian<T>(value, buffer);
        }
        bytes.append(buffer, sizeof(T));
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // Lives as long as the static object in tacxRide, so URLs handed out by url() stay usable
    // throughout the run.
    QTemporaryDir m_dir;
};

const TacxRide& tacxRide()
{
    static const TacxRide ride;
    return ride;
}

void BM_RlvParseHour(benchmark::State& state)
{
    const TacxRide& ride = tacxRide();
    // Gets the program file and the video as candidates for what the RLV file refers to. The video
    // name stored there differs from bench.mp4 in extension and case, so a valid ride depends on
    // the parser still pairing them.
    const RlvFileParser parser({ride.url(QStringLiteral("Bench.pgmf"))}, {ride.url(QStringLiteral("bench.mp4"))},
                               [](const QUrl& url) {
                                   return VideoInformation::createForLocalVideoExtended(url, 25.0, QStringLiteral("h264"),
                                                                                        900000, 0);
                               });
    for (auto _ : state) {
        const RealLifeVideo parsed = parser.parseRlvFile(ride.url(QStringLiteral("Bench.rlv")));
        if (!parsed.isValid())
            state.SkipWithError("RLV did not give a ride");
        benchmark::DoNotOptimize(parsed.distanceMappings().size());
    }
}
BENCHMARK(BM_RlvParseHour)->Unit(benchmark::kMicrosecond);

// Reads the files whole, 33378 bytes of RLV and 7220 of program. Like the parse it handles one
// complete ride per iteration, so the two times compare directly without an item count.
void BM_RlvBareFileRead(benchmark::State& state)
{
    const TacxRide& ride = tacxRide();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const char* name : {"Bench.rlv", "Bench.pgmf"}) {
            QFile file(ride.url(QString::fromLatin1(name)).toLocalFile());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_RlvBareFileRead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // libsodium has to be initialised before the benchmarks seal or open anything. It returns 1
    // when that was already done, so only a negative result is a failure.
    if (sodium_init() < 0)
        return 1;
    // Each pair names the measured benchmark first and its baseline second, spelled as registered,
    // with the hours suffix that gpxHours adds.
    velomira::bench::RatioReporter reporter({{"BM_GpxParse/hours:1", "BM_GpxBareXmlScan/hours:1"},
                                             {"BM_GpxParse/hours:16", "BM_GpxBareXmlScan/hours:16"},
                                             {"BM_GpxFile/hours:1", "BM_GpxBareFileScan/hours:1"},
                                             {"BM_GpxFile/hours:16", "BM_GpxBareFileScan/hours:16"},
                                             {"BM_ControlFilesOpenAndParse", "BM_ControlFilesBareSecretboxOpen"},
                                             {"BM_RlvParseHour", "BM_RlvBareFileRead"}});
    // An hour of a 16-hour track against an hour of a 1-hour one, each over its bare scan.
    reporter.addGrowth({"BM_GpxParse/hours:16", "BM_GpxBareXmlScan/hours:16", "BM_GpxParse/hours:1",
                        "BM_GpxBareXmlScan/hours:1"});
    // The same comparison for the streamed file, which would show reading from disk getting slower
    // per hour as the track grows.
    reporter.addGrowth({"BM_GpxFile/hours:16", "BM_GpxBareFileScan/hours:16", "BM_GpxFile/hours:1",
                        "BM_GpxBareFileScan/hours:1"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
