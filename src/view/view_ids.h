#pragma once

namespace kelvo {

// Controls of the record view's form.
enum ViewControlId : int {
    kIdControlFrame = 1010,
    kIdDataDownload = 1030,
    kIdAlarmRecords = 1056,
    kIdAllRecords = 1057,
    kIdUnitGroup = 1213,
    kIdCelsius = 1046,
    kIdFahrenheit = 1047,
    kIdListTrendGroup = 1212,
    kIdHorizontal = 1044,
    kIdVertical = 1045,
    kIdShowList = 1049,
    kIdShowTrend = 1050,
    kIdTimeZoom = 1027,
    kIdValueZoom = 1028,
    kIdNodeTag = 1029,
    kIdLegendFrame = 1051,
    kIdFirstCurveBox = 1071,
    kIdTablePlaceholder = 1220,
    kIdRecordList = 710,
    kIdSummaryList = 701,
    kIdTrendChart = 711,
};

// Commands the record view handles.
enum ViewCommandId : int {
    kCmdExport = 32795,
    kCmdCopyTrend = 32796,
};

}  // namespace kelvo
