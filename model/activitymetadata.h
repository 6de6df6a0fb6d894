/*
 * Splits a read-only value from the object that fills it: ActivityMetaData offers getters alone,
 * and its private fields are open to its friend ActivityMetaDataBuilder. The builder gathers
 * values in one internal object, and build() hands out a copy of it. A field left unset keeps its
 * default: 0, false, a null string or default product information.
 */
#pragma once

#include "sensor/productinformation.h"

#include <QMetaType>
#include <QString>

namespace velomira::model {

// The circumstances of a saved ride, sent with it to the database and the web service.
class ActivityMetaData {
public:
    int userId() const { return m_userId; }
    int courseId() const { return m_courseId; }
    bool isFavorite() const { return m_favorite; }
    int rating() const { return m_rating; }
    bool isUsingVirtualPower() const { return m_virtualPower; }
    bool isUsingFixedPower() const { return m_fixedPower; }
    int elevationCorrectionPercentage() const { return m_elevationCorrectionPercentage; }
    velomira::ant::ProductInformation productInformation() const { return m_productInformation; }
    QString videoCodec() const { return m_videoCodec; }
    int resolution() const { return m_resolution; }
    int serverId() const { return m_serverId; }
    int trainingSessionId() const { return m_trainingSessionId; }
    int workoutSeconds() const { return m_workoutSeconds; }

private:
    friend class ActivityMetaDataBuilder;

    int m_userId = 0;
    int m_courseId = 0;
    bool m_favorite = false;
    int m_rating = 0;
    bool m_virtualPower = false;
    bool m_fixedPower = false;
    int m_elevationCorrectionPercentage = 0;
    velomira::ant::ProductInformation m_productInformation;
    QString m_videoCodec;
    int m_resolution = 0;
    int m_serverId = 0;
    int m_trainingSessionId = 0;
    int m_workoutSeconds = 0;
};

class ActivityMetaDataBuilder {
public:
    ActivityMetaDataBuilder& userId(int userId);
    ActivityMetaDataBuilder& courseId(int courseId);
    ActivityMetaDataBuilder& favorite(bool favorite);
    ActivityMetaDataBuilder& rating(int rating);
    ActivityMetaDataBuilder& virtualPower(bool virtualPower);
    ActivityMetaDataBuilder& fixedPower(bool fixedPower);
    ActivityMetaDataBuilder& elevationCorrectionPercentage(int percentage);
    ActivityMetaDataBuilder& productionInformation(const velomira::ant::ProductInformation& productInformation);
    ActivityMetaDataBuilder& videoCodec(const QString& videoCodec);
    ActivityMetaDataBuilder& resolution(int resolution);
    ActivityMetaDataBuilder& serverId(int serverId);
    // Both store 0 for "none", whatever non-positive value arrives.
    ActivityMetaDataBuilder& trainingSessionId(int trainingSessionId);
    ActivityMetaDataBuilder& workoutSeconds(int workoutSeconds);

    // Returns a copy, so the builder can be changed and built again without touching objects
    // already handed out. Nothing is checked here: a fresh builder yields user id 0 and course id
    // 0.
    ActivityMetaData build() const { return m_metaData; }

private:
    ActivityMetaData m_metaData;
};

} // namespace velomira::model

// Lets the type be stored in a QVariant. The macro must stay outside the namespace and after the
// full class definition, and it needs the implicit public default constructor.
Q_DECLARE_METATYPE(velomira::model::ActivityMetaData)
