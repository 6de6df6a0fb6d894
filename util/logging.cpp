/*
 * Defines the logging categories that the program's code logs under.
 */
#include "util/logging.h"

// The dotted names let a filter rule address a group: velomira.network.* covers oauth and upload,
// but not velomira.network itself, which needs its own rule.
Q_LOGGING_CATEGORY(lcAnt, "velomira.ant")
Q_LOGGING_CATEGORY(lcBle, "velomira.ble")
Q_LOGGING_CATEGORY(lcConfig, "velomira.config")
Q_LOGGING_CATEGORY(lcCrypto, "velomira.crypto")
Q_LOGGING_CATEGORY(lcDb, "velomira.db")
Q_LOGGING_CATEGORY(lcGui, "velomira.gui")
Q_LOGGING_CATEGORY(lcImport, "velomira.importer")
Q_LOGGING_CATEGORY(lcNet, "velomira.network")
Q_LOGGING_CATEGORY(lcOauth, "velomira.network.oauth")
// Performance traces are chatty: only warnings by default.
Q_LOGGING_CATEGORY(lcPerf, "velomira.perf", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQml, "velomira.qml")
Q_LOGGING_CATEGORY(lcRide, "velomira.ride")
Q_LOGGING_CATEGORY(lcUpload, "velomira.network.upload")
Q_LOGGING_CATEGORY(lcUtil, "velomira.util")
Q_LOGGING_CATEGORY(lcVideo, "velomira.video")
