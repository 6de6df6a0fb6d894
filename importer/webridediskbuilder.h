#pragma once

#include "importer/reallifevideocache.h"
#include "importer/webriderecords.h"
#include "model/reallifevideo.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace velomira::importer {

class VmrtFileParser;

// Nanosecond sums of the steps of building web rides from disk, for the
// import's own timing lines. Safe to add to from several threads.
struct WebRideBuildTimings
{
    enum Step { SlimLoad, Check, VmrtOpen, VmrtRead, Parser, Parse, Build, Settings, StepCount };
    std::array<std::atomic<qint64>, StepCount> nanoseconds{};

    void add(Step step, qint64 ns) { nanoseconds[step].fetch_add(ns, std::memory_order_relaxed); }
    qint64 ms(Step step) const { return nanoseconds[step].load(std::memory_order_relaxed) / 1000000; }
    void reset();
};

// Builds a web ride from the files on disk alone: the slim parsed-ride entry
// (without positions and road sections) checked against the catalogue record,
// completed from the ride's sealed control file. Const and self-contained, so
// one builder serves many pool threads at once; the parser must outlive it.
class WebRideDiskBuilder
{
public:
    WebRideDiskBuilder(const QString& cacheFolder, const VmrtFileParser& parser,
                       std::shared_ptr<WebRideBuildTimings> timings = {});

    QString slimEntryPath(const QString& controlFileUrl) const;
    QString controlFilePath(const QString& controlFileUrl) const;

    // The cached ride with its positions and sections restored, or an invalid
    // ride (a miss) when the entry is missing or no longer fits the record.
    velomira::model::RealLifeVideo tryGetRlvFromCache(const WebRideRecord& ride,
                                                      const velomira::model::RealLifeVideoDetails& details,
                                                      const std::vector<velomira::model::VideoInformation>& videos) const;
    // The same with details and video files taken from the record.
    velomira::model::RealLifeVideo assembleFromCache(const WebRideRecord& ride,
                                                     const velomira::model::RealLifeVideoDetails& details) const;

private:
    velomira::model::RealLifeVideo rehydrate(const WebRideRecord& ride, const velomira::model::RealLifeVideoDetails& details,
                                             const std::vector<velomira::model::VideoInformation>& videos,
                                             bool takeRecord) const;

    QString m_cacheFolder;
    RealLifeVideoCache m_cache;
    const VmrtFileParser& m_parser;
    std::shared_ptr<WebRideBuildTimings> m_timings;
};

} // namespace velomira::importer
