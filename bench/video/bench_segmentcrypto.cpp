// Encrypting and decrypting one 1 MiB segment the way the segment files do
// (AES-256-CBC over the content and its SHA-1, the digest checked on the way
// back) beside bare OpenSSL AES-256-CBC plus SHA-1 on the same bytes. The
// goal is that the segment file costs at most 1.3 times the bare work.
#include "bench/support/benchratio.h"
#include "video/cryptfileiodevice.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

using velomira::video::CryptFileIODevice;

namespace {

constexpr int kSegment = 1048576;

const QByteArray& plainSegment()
{
    static const QByteArray bytes = [] {
        QByteArray b(kSegment, Qt::Uninitialized);
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32*>(b.data()), kSegment / 4);
        return b;
    }();
    return bytes;
}

const QByteArray kKey("0123456789abcdef0123456789abcdef");
const QByteArray kIv("fedcba9876543210");

// The bare work: one SHA-1 and one AES-256-CBC pass over the same bytes.
QByteArray bareCipher(const QByteArray& in, bool encrypt)
{
    unsigned char digest[20];
    unsigned int digestLength = 0;
    EVP_Digest(in.constData(), size_t(in.size()), digest, &digestLength, EVP_sha1(), nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kKey.constData()),
                      reinterpret_cast<const unsigned char*>(kIv.constData()), encrypt ? 1 : 0);
    QByteArray out(in.size() + 32, Qt::Uninitialized);
    int n = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_CipherUpdate(ctx, o, &n, reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()));
    EVP_CipherFinal_ex(ctx, o + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + last);
    benchmark::DoNotOptimize(digest);
    return out;
}

void BM_BareEncrypt(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareCipher(plainSegment(), true));
    state.SetBytesProcessed(state.iterations() * kSegment);
}

void BM_SegmentEncrypt(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CryptFileIODevice::encrypt(plainSegment(), kKey, kIv));
    state.SetBytesProcessed(state.iterations() * kSegment);
}

void BM_BareDecrypt(benchmark::State& state)
{
    const QByteArray cipher = bareCipher(plainSegment(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareCipher(cipher, false));
    state.SetBytesProcessed(state.iterations() * kSegment);
}

void BM_SegmentDecrypt(benchmark::State& state)
{
    const CryptFileIODevice::CryptFileData data{kIv, CryptFileIODevice::encrypt(plainSegment(), kKey, kIv)};
    for (auto _ : state) {
        const QByteArray plain = CryptFileIODevice::decrypt(data, kKey);
        if (plain.size() != kSegment)
            state.SkipWithError("segment did not decrypt");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(state.iterations() * kSegment);
}

BENCHMARK(BM_BareEncrypt);
BENCHMARK(BM_SegmentEncrypt);
BENCHMARK(BM_BareDecrypt);
BENCHMARK(BM_SegmentDecrypt);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    velomira::bench::RatioReporter reporter{{"BM_SegmentEncrypt", "BM_BareEncrypt"},
                                            {"BM_SegmentDecrypt", "BM_BareDecrypt"}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
