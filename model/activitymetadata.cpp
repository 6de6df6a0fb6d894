#include "model/activitymetadata.h"

#include <algorithm>

namespace velomira::model {

ActivityMetaDataBuilder& ActivityMetaDataBuilder::userId(int userId)
{
    m_metaData.m_userId = userId;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::courseId(int courseId)
{
    m_metaData.m_courseId = courseId;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::favorite(bool favorite)
{
    m_metaData.m_favorite = favorite;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::rating(int rating)
{
    m_metaData.m_rating = rating;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::virtualPower(bool virtualPower)
{
    m_metaData.m_virtualPower = virtualPower;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::fixedPower(bool fixedPower)
{
    m_metaData.m_fixedPower = fixedPower;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::elevationCorrectionPercentage(int percentage)
{
    m_metaData.m_elevationCorrectionPercentage = percentage;
    return *this;
}

ActivityMetaDataBuilder&
ActivityMetaDataBuilder::productionInformation(const velomira::ant::ProductInformation& productInformation)
{
    m_metaData.m_productInformation = productInformation;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::videoCodec(const QString& videoCodec)
{
    m_metaData.m_videoCodec = videoCodec;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::resolution(int resolution)
{
    m_metaData.m_resolution = resolution;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::serverId(int serverId)
{
    m_metaData.m_serverId = serverId;
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::trainingSessionId(int trainingSessionId)
{
    m_metaData.m_trainingSessionId = std::max(0, trainingSessionId);
    return *this;
}

ActivityMetaDataBuilder& ActivityMetaDataBuilder::workoutSeconds(int workoutSeconds)
{
    m_metaData.m_workoutSeconds = std::max(0, workoutSeconds);
    return *this;
}

} // namespace velomira::model
