#pragma once

#include "sensor/antsensortype.h"
#include "model/virtualpower.h"

#include <QMap>
#include <QString>

// Display names of the sensor kinds and of the classic trainer models. They
// are shown as they stand, untranslated; a missing key reads as an empty text.
extern const QMap<velomira::ant::AntSensorType, QString> SENSOR_TYPE_NAMES;
// Iterates in ascending model value, the order in which models are offered.
extern const QMap<velomira::model::VirtualPowerTrainer, QString> TRAINER_MODEL_NAMES;
