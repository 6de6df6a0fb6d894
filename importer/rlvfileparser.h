/*
 * Declares the parser that turns the URL of one RLV file into a RealLifeVideo, with the single
 * steps of that work as public const methods. The steps that read blocks take one ByteReader by
 * reference, so each read moves the position from which the next one starts, and calls must follow
 * the order of the file. Records come back as plain vectors, which later steps such as the mapping
 * correction and the information-box conversion take as input.
 */
#pragma once

#include "importer/tacxfile.h"
#include "importer/videoinformationprovider.h"
#include "model/course.h"
#include "model/pointofinterest.h"
#include "model/profile.h"
#include "model/reallifevideo.h"

#include <QFileInfo>
#include <QMap>
#include <QUrl>

#include <vector>

class QFile;

namespace velomira::importer {

// Reads a Tacx real-life-video ride: the RLV file (video name, frame
// mapping, information boxes, courses) with the PGMF program of the same
// base name and the information-box texts beside the video. Made per file.
class RlvFileParser
{
public:
    RlvFileParser(const std::vector<QUrl>& pgmfFiles, const std::vector<QUrl>& videoFiles,
                  velomira::importer::VideoInformationProvider videoInformationProvider);

    velomira::model::RealLifeVideo parseRlvFile(const QUrl& rlvUrl) const;

    QUrl findPgmfFile(const QFile& rlvFile) const;
    QUrl findVideoFileInfo(const std::vector<QUrl>& videoFiles, const QString& videoFileName) const;
    velomira::model::VideoInformation extractVideoInformation(const QUrl& videoUrl, const tacxfile::generalRlvBlock& general) const;
    std::vector<velomira::model::DistanceMappingEntry> readFrameDistanceMapping(tacxfile::ByteReader& reader, qint64 count) const;
    std::vector<velomira::model::Course> readCourseInformation(tacxfile::ByteReader& reader, qint64 count) const;
    std::vector<velomira::model::DistanceMappingEntry> correctDistanceMappings(const std::vector<velomira::model::DistanceMappingEntry>& mappings,
                                                              double totalDistance, long long totalFrames) const;
    QFileInfo findCommandListFileInfo(const QDir& informationBoxFolder) const;
    std::vector<tacxfile::Command> readInfoBoxCommands(const QFileInfo& commandList,
                                                       const QDir& informationBoxFolder) const;
    std::vector<velomira::model::PointOfInterest> convertInformationBoxes(
        const std::vector<tacxfile::informationBox>& boxes, const std::vector<velomira::model::DistanceMappingEntry>& mappings,
        const QDir& videoFolder, const QString& rlvBaseName) const;

private:
    // A QMap holds one URL per key, so inserting a second file under the same key replaces the
    // first.
    QMap<QString, QUrl> m_pgmfFiles;
    // Held by value, unlike the list in RouvyHomeMadeFileParser, so the caller's vector need not
    // outlive the parser.
    std::vector<QUrl> m_videoFiles;
    velomira::importer::VideoInformationProvider m_videoInformationProvider;
};

} // namespace velomira::importer
