<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>kelvo::ArchiveDialog</name>
    <message>
        <source>Open from Archive</source>
        <translation>Aus dem Archiv öffnen</translation>
    </message>
    <message>
        <source>%1 (%2 records)</source>
        <translation>%1 (%2 Aufzeichnungen)</translation>
    </message>
    <message>
        <source>&amp;Logger:</source>
        <translation>&amp;Logger:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>Reading the archive...</source>
        <translation>Das Archiv wird gelesen...</translation>
    </message>
    <message>
        <source>No records in that span.</source>
        <translation>In diesem Zeitraum gibt es keine Aufzeichnungen.</translation>
    </message>
    <message>
        <source>Opening the archive...</source>
        <translation>Das Archiv wird geöffnet...</translation>
    </message>
    <message>
        <source>The archive %1 cannot be opened:
%2</source>
        <translation>Das Archiv %1 kann nicht geöffnet werden:
%2</translation>
    </message>
    <message>
        <source>The archive holds no records yet.</source>
        <translation>Das Archiv enthält noch keine Aufzeichnungen.</translation>
    </message>
</context>
<context>
    <name>kelvo::AssessmentPanel</name>
    <message>
        <source>&amp;Profile:</source>
        <translation>&amp;Profil:</translation>
    </message>
    <message>
        <source>Double-click a decay to show it on the chart</source>
        <translation>Doppelklick auf einen Abfall zeigt ihn im Diagramm</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Excursions</source>
        <translation>Abweichungen</translation>
    </message>
    <message>
        <source>CO2 decays</source>
        <translation>CO2-Abfälle</translation>
    </message>
    <message>
        <source>Weekday and hour</source>
        <translation>Wochentag und Stunde</translation>
    </message>
    <message>
        <source>Result: pass</source>
        <translation>Ergebnis: bestanden</translation>
    </message>
    <message>
        <source>Result: fail</source>
        <translation>Ergebnis: nicht bestanden</translation>
    </message>
    <message>
        <source>Figures only</source>
        <translation>Nur Kennzahlen</translation>
    </message>
    <message>
        <source>No records to judge</source>
        <translation>Keine Aufzeichnungen zu bewerten</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarme</translation>
    </message>
</context>
<context>
    <name>kelvo::BuildingReportDialog</name>
    <message>
        <source>Building Report</source>
        <translation>Gebäudebericht</translation>
    </message>
    <message>
        <source>All rooms</source>
        <translation>Alle Räume</translation>
    </message>
    <message>
        <source>&amp;Rooms:</source>
        <translation>&amp;Räume:</translation>
    </message>
    <message>
        <source>&amp;Profile:</source>
        <translation>&amp;Profil:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>The period ends before it begins.</source>
        <translation>Der Zeitraum endet, bevor er beginnt.</translation>
    </message>
    <message>
        <source>Writing the building report...</source>
        <translation>Der Gebäudebericht wird geschrieben...</translation>
    </message>
    <message>
        <source>No assessment profile is installed: the rooms are ranked by one.</source>
        <translation>Kein Bewertungsprofil ist installiert: die Räume werden nach einem geordnet.</translation>
    </message>
    <message>
        <source>The report is not in the archive&apos;s audit trail: %1</source>
        <translation>Der Bericht steht nicht im Prüfpfad des Archivs: %1</translation>
    </message>
</context>
<context>
    <name>kelvo::CalibrationDialog</name>
    <message>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Feuchte</translation>
    </message>
    <message>
        <source>CO2</source>
        <translation>CO2</translation>
    </message>
    <message>
        <source>Calibrations</source>
        <translation>Kalibrierungen</translation>
    </message>
    <message>
        <source>&amp;Logger:</source>
        <translation>&amp;Logger:</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Correction</source>
        <translation>Korrektur</translation>
    </message>
    <message>
        <source>Valid from</source>
        <translation>Gültig ab</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>Fällig</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Referenz</translation>
    </message>
    <message>
        <source>New calibration</source>
        <translation>Neue Kalibrierung</translation>
    </message>
    <message>
        <source>reference:reading, e.g. 400:423 1000:1019</source>
        <translation>Referenz:Messwert, z. B. 400:423 1000:1019</translation>
    </message>
    <message>
        <source>D&amp;ue on:</source>
        <translation>&amp;Fällig am:</translation>
    </message>
    <message>
        <source>&amp;Channel:</source>
        <translation>&amp;Kanal:</translation>
    </message>
    <message>
        <source>&amp;Offset:</source>
        <translation>&amp;Offset:</translation>
    </message>
    <message>
        <source>&amp;Gain:</source>
        <translation>&amp;Verstärkung:</translation>
    </message>
    <message>
        <source>&amp;Points compared:</source>
        <translation>Verglichene &amp;Punkte:</translation>
    </message>
    <message>
        <source>Calibrated &amp;on:</source>
        <translation>Kalibriert &amp;am:</translation>
    </message>
    <message>
        <source>&amp;Valid from:</source>
        <translation>&amp;Gültig ab:</translation>
    </message>
    <message>
        <source>&amp;Reference:</source>
        <translation>&amp;Referenz:</translation>
    </message>
    <message>
        <source>C&amp;ertificate:</source>
        <translation>&amp;Zertifikat:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>%1 (overdue)</source>
        <translation>%1 (überfällig)</translation>
    </message>
    <message>
        <source>These calibrations are kept in the archive; kelvo-cli calibration adds and removes them, with the reason the audit trail keeps.</source>
        <translation>Diese Kalibrierungen stehen im Archiv; kelvo-cli calibration fügt sie hinzu und entfernt sie, mit der Begründung, die der Prüfpfad festhält.</translation>
    </message>
    <message numerus="yes">
        <source>%n calibration(s) kept for this logger cannot be read and are not applied.</source>
        <translation>
            <numerusform>%n für diesen Logger gespeicherte Kalibrierung ist nicht lesbar und wird nicht angewandt.</numerusform>
            <numerusform>%n für diesen Logger gespeicherte Kalibrierungen sind nicht lesbar und werden nicht angewandt.</numerusform>
        </translation>
    </message>
    <message>
        <source>The %1 calibration was due on %2.</source>
        <translation>Die Kalibrierung für %1 war am %2 fällig.</translation>
    </message>
    <message>
        <source>The points compared are pairs reference:reading, such as 400:423.</source>
        <translation>Die verglichenen Punkte sind Paare Referenz:Messwert, etwa 400:423.</translation>
    </message>
    <message>
        <source>Give the offset, or the points compared.</source>
        <translation>Geben Sie den Offset an oder die verglichenen Punkte.</translation>
    </message>
    <message>
        <source>The offset and the gain are numbers.</source>
        <translation>Offset und Verstärkung sind Zahlen.</translation>
    </message>
    <message>
        <source>Name the logger the calibration is of.</source>
        <translation>Nennen Sie den Logger, zu dem die Kalibrierung gehört.</translation>
    </message>
    <message>
        <source>The settings cannot be written: %1</source>
        <translation>Die Einstellungen können nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>kelvo::Co2HeatMapView</name>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Mean CO2 by weekday and hour</source>
        <translation>Mittleres CO2 nach Wochentag und Stunde</translation>
    </message>
    <message>
        <source>No CO2 records</source>
        <translation>Keine CO2-Aufzeichnungen</translation>
    </message>
    <message>
        <source>%1 %2:00-%3:00: %4 ppm</source>
        <translation>%1 %2:00–%3:00 Uhr: %4 ppm</translation>
    </message>
</context>
<context>
    <name>kelvo::CompareView</name>
    <message>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Luftfeuchte</translation>
    </message>
    <message>
        <source>Dew point</source>
        <translation>Taupunkt</translation>
    </message>
    <message>
        <source>CO2</source>
        <translation>CO2</translation>
    </message>
    <message>
        <source>&amp;Channel:</source>
        <translation>&amp;Kanal:</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>&amp;Unit:</source>
        <translation>&amp;Einheit:</translation>
    </message>
    <message>
        <source>Temperature unit</source>
        <translation>Temperatureinheit</translation>
    </message>
    <message>
        <source>Add &amp;Files...</source>
        <translation>&amp;Dateien hinzufügen...</translation>
    </message>
    <message>
        <source>Add from &amp;Archive...</source>
        <translation>Aus dem &amp;Archiv hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Comparison chart</source>
        <translation>Vergleichsdiagramm</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Reihen</translation>
    </message>
    <message>
        <source>Records of</source>
        <translation>Aufzeichnungen von</translation>
    </message>
    <message>
        <source>Reading at the cursor</source>
        <translation>Messwert am Cursor</translation>
    </message>
    <message>
        <source>The span is long: the chart shows one point every %1 s. The legend reads out the records themselves.</source>
        <translation>Der Zeitraum ist lang: Das Diagramm zeigt einen Punkt alle %1 s. Die Legende liest die Aufzeichnungen selbst aus.</translation>
    </message>
    <message>
        <source>no reading</source>
        <translation>kein Messwert</translation>
    </message>
    <message>
        <source>%1 %2 at %3</source>
        <translation>%1 %2 um %3</translation>
    </message>
</context>
<context>
    <name>kelvo::CompareWindow</name>
    <message>
        <source>Compare Records</source>
        <translation>Aufzeichnungen vergleichen</translation>
    </message>
    <message>
        <source>Add Record Files</source>
        <translation>Aufzeichnungsdateien hinzufügen</translation>
    </message>
    <message>
        <source>Record File (*.CRec);;All Files (*)</source>
        <translation>Aufzeichnungsdatei (*.CRec);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>A comparison holds at most %1 series. Not added:
%2</source>
        <translation>Ein Vergleich fasst höchstens %1 Reihen. Nicht hinzugefügt:
%2</translation>
    </message>
    <message>
        <source>The span holds more than %1 records: narrow it.</source>
        <translation>Der Zeitraum enthält mehr als %1 Aufzeichnungen: Bitte eingrenzen.</translation>
    </message>
</context>
<context>
    <name>kelvo::DownloadProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>kelvo::MainWindow</name>
    <message>
        <source>Cannot close this window!</source>
        <translation>Dieses Fenster kann nicht geschlossen werden!</translation>
    </message>
    <message>
        <source>Are you sure to exit?</source>
        <translation>Wirklich beenden?</translation>
    </message>
    <message>
        <source>Open Record File</source>
        <translation>Aufzeichnungsdatei öffnen</translation>
    </message>
    <message>
        <source>Save Record File</source>
        <translation>Aufzeichnungsdatei speichern</translation>
    </message>
    <message>
        <source>Record File (*.CRec) |*.CRec||</source>
        <translation>Aufzeichnungsdatei (*.CRec) |*.CRec||</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>; %1 at times the logger&apos;s zone skips, placed at the offset before the change</source>
        <translation>; %1 zu Zeiten, die die Zone des Loggers überspringt, mit dem Versatz vor der Umstellung eingeordnet</translation>
    </message>
    <message>
        <source>%1 entries waiting to be added to the archive were no downloads and were set aside:
%2</source>
        <translation>%1 Einträge, die auf die Aufnahme ins Archiv warteten, waren keine Downloads und wurden beiseitegelegt:
%2</translation>
    </message>
    <message>
        <source>%1 holds %2 of the %3 records its header announces: the file was cut short. %4 records are shown.</source>
        <translation>%1 enthält %2 der %3 Datensätze, die sein Kopf ankündigt: Die Datei wurde abgeschnitten. %4 Datensätze werden angezeigt.</translation>
    </message>
    <message>
        <source>%1 holds %2 records; the first %3 are shown, as many as a record file holds.</source>
        <translation>%1 enthält %2 Datensätze; die ersten %3 werden angezeigt, so viele, wie eine Datensatzdatei fasst.</translation>
    </message>
    <message>
        <source>File:%1
Can not be opened!</source>
        <translation>Datei:%1
Kann nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>File:%1
Can not be saved!</source>
        <translation>Datei:%1
Kann nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open a data record file</source>
        <translation>Eine Aufzeichnungsdatei öffnen</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Export to Excel or Text file</source>
        <translation>In eine Excel- oder Textdatei exportieren</translation>
    </message>
    <message>
        <source>&amp;Copy Trend To Clipboard</source>
        <translation>Verlauf in die &amp;Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Recent File</source>
        <translation>Zuletzt geöffnete Datei</translation>
    </message>
    <message>
        <source>Open this document</source>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents</source>
        <translation>Das Programm beenden; fragt nach dem Speichern von Dokumenten</translation>
    </message>
    <message>
        <source>&amp;Communication</source>
        <translation>&amp;Kommunikation</translation>
    </message>
    <message>
        <source>Set &amp;Time</source>
        <translation>&amp;Uhrzeit stellen</translation>
    </message>
    <message>
        <source>Set current computer time to the instrument</source>
        <translation>Die Uhrzeit des Computers in das Gerät übertragen</translation>
    </message>
    <message>
        <source>&amp;Data Download</source>
        <translation>&amp;Daten herunterladen</translation>
    </message>
    <message>
        <source>Download test data from from the instrument</source>
        <translation>Messdaten aus dem Gerät herunterladen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>%1
Version %2
Built with Qt %3, running on Qt %4</source>
        <translation>%1
Version %2
Erstellt mit Qt %3, läuft mit Qt %4</translation>
    </message>
    <message>
        <source>The records were kept in %1</source>
        <translation>Die Datensätze wurden in %1 aufbewahrt</translation>
    </message>
    <message>
        <source>The records could not be kept anywhere: %1</source>
        <translation>Die Datensätze konnten nirgends aufbewahrt werden: %1</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>CO2 &amp;Thresholds...</source>
        <translation>CO2-&amp;Schwellen...</translation>
    </message>
    <message>
        <source>The CO2 levels the statistics count the time above</source>
        <translation>Die CO2-Werte, für die die Statistik die Zeit darüber zählt</translation>
    </message>
    <message>
        <source>CO2 Thresholds</source>
        <translation>CO2-Schwellen</translation>
    </message>
    <message>
        <source>CO2 levels in ppm, separated by commas (the logger&apos;s alarm value is always counted):</source>
        <translation>CO2-Werte in ppm, durch Kommas getrennt (der Alarmwert des Loggers wird immer gezählt):</translation>
    </message>
    <message>
        <source>Export &amp;Report...</source>
        <translation>Be&amp;richt exportieren...</translation>
    </message>
    <message>
        <source>Write a PDF report of the records: settings, statistics, chart</source>
        <translation>Einen PDF-Bericht der Aufzeichnungen schreiben: Einstellungen, Statistik, Diagramm</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>Print the report of the records</source>
        <translation>Den Bericht der Aufzeichnungen drucken</translation>
    </message>
    <message>
        <source>KelvoTest report</source>
        <translation>KelvoTest-Bericht</translation>
    </message>
    <message>
        <source>The report could not be printed.</source>
        <translation>Der Bericht konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>Open from &amp;Archive...</source>
        <translation>Aus dem &amp;Archiv öffnen...</translation>
    </message>
    <message>
        <source>Show a logger&apos;s records of a chosen time span from the archive</source>
        <translation>Die Aufzeichnungen eines Loggers aus einem gewählten Zeitraum des Archivs zeigen</translation>
    </message>
    <message>
        <source>Add to Arc&amp;hive</source>
        <translation>Zum Arc&amp;hiv hinzufügen</translation>
    </message>
    <message>
        <source>Add the records shown to the archive</source>
        <translation>Die gezeigten Aufzeichnungen dem Archiv hinzufügen</translation>
    </message>
    <message>
        <source>The records were not added to the archive %1:
%2</source>
        <translation>Die Aufzeichnungen wurden dem Archiv %1 nicht hinzugefügt:
%2</translation>
    </message>
    <message>
        <source>Archived as &apos;%1&apos;: %2 added, %3 already held, %4 conflicts</source>
        <translation>Archiviert als „%1“: %2 neu, %3 schon vorhanden, %4 Konflikte</translation>
    </message>
    <message>
        <source>The span holds more than %1 records, which a record view cannot show. The first %1 end at %2: narrow the span.</source>
        <translation>Der Zeitraum enthält mehr als %1 Aufzeichnungen, mehr als eine Ansicht zeigen kann. Die ersten %1 enden am %2: bitte den Zeitraum verkleinern.</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Vergleichen...</translation>
    </message>
    <message>
        <source>Show one channel of several record files or archive spans on one chart</source>
        <translation>Einen Kanal mehrerer Aufzeichnungsdateien oder Archivzeiträume in einem Diagramm zeigen</translation>
    </message>
    <message>
        <source>Time &amp;Window Bar</source>
        <translation>&amp;Zeitfensterleiste</translation>
    </message>
    <message>
        <source>Type the first and last time of a window of the records; a drag on the chart selects one too</source>
        <translation>Anfangs- und Endzeit eines Zeitfensters eingeben; ein Ziehen im Diagramm wählt auch eines aus</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Optionen...</translation>
    </message>
    <message>
        <source>Download loggers as they are plugged in, and how to name the files</source>
        <translation>Logger beim Einstecken herunterladen, und wie die Dateien heißen</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n records in %1</source>
        <translation>
            <numerusform>%n Aufzeichnung in %1 gespeichert</numerusform>
            <numerusform>%n Aufzeichnungen in %1 gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>, the report in %1</source>
        <translation>, den Bericht in %1</translation>
    </message>
    <message numerus="yes">
        <source>COM%1 connected: %n records</source>
        <translation>
            <numerusform>COM%1 verbunden: %n Aufzeichnung</numerusform>
            <numerusform>COM%1 verbunden: %n Aufzeichnungen</numerusform>
        </translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>&amp;Download a logger as soon as it is plugged in</source>
        <translation>Logger beim Einstecken sofort &amp;herunterladen</translation>
    </message>
    <message>
        <source>File name pattern</source>
        <translation>Muster des Dateinamens</translation>
    </message>
    <message>
        <source>Write the PDF &amp;report beside it</source>
        <translation>Den PDF-&amp;Bericht daneben schreiben</translation>
    </message>
    <message>
        <source>Add every download to the &amp;archive</source>
        <translation>Jeden Download dem &amp;Archiv hinzufügen</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>Datei&amp;name:</translation>
    </message>
    <message>
        <source>{logger}, {first} and {last} stand for the logger&apos;s name and the first and last record&apos;s time; the file goes in the record folder, and an existing one is never overwritten.</source>
        <translation>{logger}, {first} und {last} stehen für den Namen des Loggers und die Zeit der ersten und letzten Aufzeichnung; die Datei kommt in den Aufzeichnungsordner, eine vorhandene wird nie überschrieben.</translation>
    </message>
    <message>
        <source>Adding the records to the archive...</source>
        <translation>Die Aufzeichnungen werden ins Archiv aufgenommen...</translation>
    </message>
    <message>
        <source>The records were not added to the archive %1 now:
%2

They wait in %3 and are added at the next chance.</source>
        <translation>Die Aufzeichnungen wurden jetzt nicht in das Archiv %1 aufgenommen:
%2

Sie warten in %3 und werden bei nächster Gelegenheit aufgenommen.</translation>
    </message>
    <message numerus="yes">
        <source>%n time(s) of the span had other readings too: each shows the reading of the newest download</source>
        <translation>
            <numerusform>%n Zeitpunkt des Zeitraums hatte auch andere Messwerte: Gezeigt wird jeweils der des neuesten Downloads</numerusform>
            <numerusform>%n Zeitpunkte des Zeitraums hatten auch andere Messwerte: Gezeigt wird jeweils der des neuesten Downloads</numerusform>
        </translation>
    </message>
    <message>
        <source>Which logger is this? Its downloads through this adapter are archived under the name you give.</source>
        <translation>Welcher Logger ist das? Seine Downloads über diesen Adapter werden unter dem Namen archiviert, den Sie angeben.</translation>
    </message>
    <message>
        <source>The clock&apos;s offset could not be recorded in the archive: %1</source>
        <translation>Der UTC-Versatz der Uhr konnte nicht im Archiv vermerkt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n download(s) wait to be added to the archive</source>
        <translation>
            <numerusform>%n Download wartet darauf, ins Archiv aufgenommen zu werden</numerusform>
            <numerusform>%n Downloads warten darauf, ins Archiv aufgenommen zu werden</numerusform>
        </translation>
    </message>
    <message>
        <source>Looking for the logger...</source>
        <translation>Logger wird gesucht...</translation>
    </message>
    <message>
        <source>Saving the records...</source>
        <translation>Datensätze werden gespeichert...</translation>
    </message>
    <message>
        <source>&amp;Assessment</source>
        <translation>&amp;Bewertung</translation>
    </message>
    <message>
        <source>Judge the records by a profile: a classroom&apos;s days, a fridge&apos;s excursions, a collection&apos;s preservation</source>
        <translation>Die Aufzeichnungen nach einem Profil bewerten: die Tage eines Klassenraums, die Abweichungen eines Kühlschranks, die Erhaltung einer Sammlung</translation>
    </message>
    <message>
        <source>Assessment</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>%1 (faulty)</source>
        <translation>%1 (fehlerhaft)</translation>
    </message>
    <message>
        <source>The profile cannot be used: %1</source>
        <translation>Das Profil ist nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>No records are shown.</source>
        <translation>Es werden keine Aufzeichnungen gezeigt.</translation>
    </message>
    <message>
        <source>Plug and Go &amp;Log...</source>
        <translation>Plug-and-Go-&amp;Protokoll...</translation>
    </message>
    <message>
        <source>What plug and go downloaded and saved, and what went wrong</source>
        <translation>Was Plug and Go heruntergeladen und gespeichert hat und was misslang</translation>
    </message>
    <message>
        <source>No program to show PDF files was found. The user guide is %1.</source>
        <translation>Es wurde kein Programm zum Anzeigen von PDF-Dateien gefunden. Das Benutzerhandbuch ist %1.</translation>
    </message>
    <message>
        <source>The user guide (%1) is not installed beside the program.</source>
        <translation>Das Benutzerhandbuch (%1) ist nicht neben dem Programm installiert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a CO2 level. Give up to 16 whole numbers of 1 to 65535 ppm, separated by commas; the levels are unchanged.</source>
        <translation>„%1“ ist kein CO2-Wert. Geben Sie bis zu 16 ganze Zahlen von 1 bis 65535 ppm an, durch Kommas getrennt; die Werte bleiben unverändert.</translation>
    </message>
    <message>
        <source>Plug and Go Log</source>
        <translation>Plug-and-Go-Protokoll</translation>
    </message>
    <message>
        <source>Nothing has been downloaded by plug and go yet.</source>
        <translation>Plug and Go hat noch nichts heruntergeladen.</translation>
    </message>
    <message>
        <source>&amp;Building Report...</source>
        <translation>&amp;Gebäudebericht...</translation>
    </message>
    <message>
        <source>Rank the rooms of a building the archive holds by a profile, in one PDF</source>
        <translation>Die Räume eines Gebäudes im Archiv nach einem Profil ordnen, in einem PDF</translation>
    </message>
    <message>
        <source>Recording the clock&apos;s offset in the archive...</source>
        <translation>Der Zeitversatz der Uhr wird im Archiv vermerkt...</translation>
    </message>
    <message>
        <source>&amp;Calibrations...</source>
        <translation>&amp;Kalibrierungen...</translation>
    </message>
    <message>
        <source>The calibrations of the logger whose records are shown</source>
        <translation>Die Kalibrierungen des Loggers, dessen Aufzeichnungen gezeigt werden</translation>
    </message>
    <message>
        <source>Calibrated &amp;Values</source>
        <translation>Kalibrierte &amp;Werte</translation>
    </message>
    <message>
        <source>Show the values corrected by the logger&apos;s calibrations; the raw ones when off</source>
        <translation>Die durch die Kalibrierungen des Loggers korrigierten Werte zeigen; ausgeschaltet die Rohwerte</translation>
    </message>
    <message>
        <source>Calibrated: %1</source>
        <translation>Kalibriert: %1</translation>
    </message>
    <message>
        <source>Calibration overdue: %1</source>
        <translation>Kalibrierung überfällig: %1</translation>
    </message>
    <message>
        <source>The view shows the raw values; View › Calibrated Values corrects them</source>
        <translation>Die Ansicht zeigt die Rohwerte; Ansicht › Kalibrierte Werte korrigiert sie</translation>
    </message>
    <message>
        <source>Send Test &amp;Notification</source>
        <translation>&amp;Testbenachrichtigung senden</translation>
    </message>
    <message>
        <source>Send a test notification to the webhook and mail server of the settings</source>
        <translation>Eine Testbenachrichtigung an den Webhook und den Mailserver der Einstellungen senden</translation>
    </message>
    <message>
        <source>No notification is set up: the settings&apos; [NOTIFY] group names no webhook (Webhook) and no mail server (Smtp, From, To).</source>
        <translation>Keine Benachrichtigung ist eingerichtet: Die Gruppe [NOTIFY] der Einstellungen nennt keinen Webhook (Webhook) und keinen Mailserver (Smtp, From, To).</translation>
    </message>
    <message>
        <source>Sending a test notification...</source>
        <translation>Testbenachrichtigung wird gesendet...</translation>
    </message>
    <message>
        <source>The test notification was sent.</source>
        <translation>Die Testbenachrichtigung wurde gesendet.</translation>
    </message>
    <message>
        <source>The test notification was not sent: %1
It waits and is sent with the next one.</source>
        <translation>Die Testbenachrichtigung wurde nicht gesendet: %1
Sie wartet und wird mit der nächsten gesendet.</translation>
    </message>
</context>
<context>
    <name>kelvo::PlugAndGo</name>
    <message>
        <source>no logger port</source>
        <translation>kein Logger-Anschluss</translation>
    </message>
    <message>
        <source>COM%1 connected</source>
        <translation>COM%1 verbunden</translation>
    </message>
    <message>
        <source>%1 connected</source>
        <translation>%1 verbunden</translation>
    </message>
    <message numerus="yes">
        <source>COM%1 connected: %n records</source>
        <translation>
            <numerusform>COM%1 verbunden: %n Aufzeichnung</numerusform>
            <numerusform>COM%1 verbunden: %n Aufzeichnungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kelvo::RecordExports</name>
    <message>
        <source>PDF File(*.pdf)|*.pdf|</source>
        <translation>PDF-Datei(*.pdf)|*.pdf|</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>%1: a time window is selected, %2 to %3. Which records?</source>
        <translation>%1: Ein Zeitfenster ist ausgewählt, %2 bis %3. Welche Aufzeichnungen?</translation>
    </message>
    <message>
        <source>Selected window only</source>
        <translation>Nur das ausgewählte Fenster</translation>
    </message>
    <message>
        <source>All records</source>
        <translation>Alle Aufzeichnungen</translation>
    </message>
    <message>
        <source>Export Report</source>
        <translation>Bericht exportieren</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Excel File(*.xls)|*.xls|Excel Workbook(*.xlsx)|*.xlsx|CSV File(*.csv)|*.csv|Text File(*.txt)|*.txt|JSON File(*.json)|*.json|NDJSON File(*.ndjson)|*.ndjson|</source>
        <translation>Excel-Datei(*.xls)|*.xls|Excel-Arbeitsmappe(*.xlsx)|*.xlsx|CSV-Datei(*.csv)|*.csv|Textdatei(*.txt)|*.txt|JSON-Datei(*.json)|*.json|NDJSON-Datei(*.ndjson)|*.ndjson|</translation>
    </message>
</context>
<context>
    <name>kelvo::RecordView</name>
    <message>
        <source>CO2 Alarm</source>
        <translation>CO2-Alarm</translation>
    </message>
    <message>
        <source>Zoom Out 10X</source>
        <translation>Verkleinern 10x</translation>
    </message>
    <message>
        <source>Zoom Out 5X</source>
        <translation>Verkleinern 5x</translation>
    </message>
    <message>
        <source>Zoom Out 2X</source>
        <translation>Verkleinern 2x</translation>
    </message>
    <message>
        <source>Restore(1x)</source>
        <translation>Original (1x)</translation>
    </message>
    <message>
        <source>Zoom In 2X</source>
        <translation>Vergrößern 2x</translation>
    </message>
    <message>
        <source>Zoom In 5X</source>
        <translation>Vergrößern 5x</translation>
    </message>
    <message>
        <source>Zoom In 10X</source>
        <translation>Vergrößern 10x</translation>
    </message>
    <message>
        <source>Zoom In 1.2X</source>
        <translation>Vergrößern 1,2x</translation>
    </message>
    <message>
        <source>Zoom In 1.5X</source>
        <translation>Vergrößern 1,5x</translation>
    </message>
    <message>
        <source>Zoom In 4X</source>
        <translation>Vergrößern 4x</translation>
    </message>
    <message>
        <source>Zoom In 8X</source>
        <translation>Vergrößern 8x</translation>
    </message>
    <message>
        <source>Zoom In 16X</source>
        <translation>Vergrößern 16x</translation>
    </message>
    <message>
        <source>Data Download</source>
        <translation>Daten herunterladen</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>Alarm Records</source>
        <translation>Alarmdatensätze</translation>
    </message>
    <message>
        <source>All Records</source>
        <translation>Alle Datensätze</translation>
    </message>
    <message>
        <source>Temperature Units</source>
        <translation>Temperatureinheit</translation>
    </message>
    <message>
        <source>List &amp;&amp; Trend</source>
        <translation>Liste &amp;&amp; Verlauf</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertikal</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>X-Axis:</source>
        <translation>X-Achse:</translation>
    </message>
    <message>
        <source>Y-Axis:</source>
        <translation>Y-Achse:</translation>
    </message>
    <message>
        <source>Node Tag</source>
        <translation>Messpunkte</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Luftfeuchte</translation>
    </message>
    <message>
        <source>Dew point</source>
        <translation>Taupunkt</translation>
    </message>
    <message>
        <source>CO2</source>
        <translation>CO2</translation>
    </message>
    <message>
        <source>Record parameters</source>
        <translation>Aufzeichnungsparameter</translation>
    </message>
    <message>
        <source>Trend chart</source>
        <translation>Verlaufsdiagramm</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Time above CO2 levels</source>
        <translation>Zeit über CO2-Schwellen</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Time window</source>
        <translation>Zeitfenster</translation>
    </message>
    <message>
        <source>F&amp;rom</source>
        <translation>&amp;Von</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>T&amp;o</source>
        <translation>&amp;Bis</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Anwenden</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Zoom to Selection</source>
        <translation>Auf Auswahl &amp;zoomen</translation>
    </message>
    <message>
        <source>&amp;Whole Recording</source>
        <translation>&amp;Ganze Aufzeichnung</translation>
    </message>
    <message>
        <source>&amp;Clear Selection</source>
        <translation>Auswahl &amp;aufheben</translation>
    </message>
    <message>
        <source>&amp;Fit Values to Visible Records</source>
        <translation>Werte an sichtbare Aufzeichnungen an&amp;passen</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>Temp</translation>
    </message>
    <message>
        <source>Humi</source>
        <translation>Feuchte</translation>
    </message>
    <message>
        <source>DP</source>
        <translation>TP</translation>
    </message>
    <message>
        <source>Statistics of the time window</source>
        <translation>Statistik des Zeitfensters</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>The record parameters</source>
        <translation>Die Aufzeichnungsparameter</translation>
    </message>
    <message>
        <source>Statistics of each channel over all records</source>
        <translation>Statistik jedes Kanals über alle Aufzeichnungen</translation>
    </message>
    <message>
        <source>Time above each CO2 level</source>
        <translation>Zeit über jeder CO2-Schwelle</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Statistics of the selected time window</source>
        <translation>Statistik des ausgewählten Zeitfensters</translation>
    </message>
    <message>
        <source>Sensor health</source>
        <translation>Sensorzustand</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Whether the sensor can be trusted: the records the health checks flag</source>
        <translation>Ob dem Sensor zu trauen ist: die Aufzeichnungen, die die Prüfungen markieren</translation>
    </message>
</context>
<context>
    <name>kelvo::TrendChart</name>
    <message>
        <source>No curve shown.</source>
        <translation>Keine Kurve angezeigt.</translation>
    </message>
    <message>
        <source>Curves: %1. From %2 to %3.</source>
        <translation>Kurven: %1. Von %2 bis %3.</translation>
    </message>
    <message>
        <source>At %1: %2.</source>
        <translation>Bei %1: %2.</translation>
    </message>
</context>
<context>
    <name>kelvo::assessment</name>
    <message>
        <source>%1 to %2 %3</source>
        <translation>%1 bis %2 %3</translation>
    </message>
    <message>
        <source>at least %1 %2</source>
        <translation>mindestens %1 %2</translation>
    </message>
    <message>
        <source>at most %1 %2</source>
        <translation>höchstens %1 %2</translation>
    </message>
    <message>
        <source>below %1 %2</source>
        <translation>unter %1 %2</translation>
    </message>
    <message>
        <source>above %1 %2</source>
        <translation>über %1 %2</translation>
    </message>
    <message>
        <source>CO2 does not fall over the period</source>
        <translation>CO2 fällt in diesem Zeitraum nicht</translation>
    </message>
    <message>
        <source>R² %1 is below %2: not one exponential decay</source>
        <translation>R² %1 liegt unter %2: kein einzelner exponentieller Abfall</translation>
    </message>
    <message>
        <source>%1 of %2 days pass (mean below %3 ppm, no run above %4 ppm over %5 min)</source>
        <translation>%1 von %2 Tagen bestanden (Mittel unter %3 ppm, keine Phase über %4 ppm länger als %5 min)</translation>
    </message>
    <message>
        <source>; category %1 met for %2 % of occupied time</source>
        <translation>; Kategorie %1 für %2 % der belegten Zeit erreicht</translation>
    </message>
    <message>
        <source>CO2 category (target %1)</source>
        <translation>CO2-Kategorie (Ziel %1)</translation>
    </message>
    <message>
        <source>%1 within, %2 excursions</source>
        <translation>%1 innerhalb, %2 Abweichungen</translation>
    </message>
    <message>
        <source>; highest MKT of %1 h %2 °C</source>
        <translation>; höchste MKT über %1 h %2 °C</translation>
    </message>
    <message>
        <source> (the records span less)</source>
        <translation> (die Aufzeichnungen umfassen weniger)</translation>
    </message>
    <message>
        <source>TWPI %1 years, lifetime multiplier %2</source>
        <translation>TWPI %1 Jahre, Lebensdauerfaktor %2</translation>
    </message>
    <message>
        <source>%1 of %2 decays fitted</source>
        <translation>%1 von %2 Abfällen angepasst</translation>
    </message>
    <message>
        <source>, mean %1 air changes/h</source>
        <translation>, im Mittel %1 Luftwechsel/h</translation>
    </message>
    <message>
        <source>%1 within, %2 excursion</source>
        <translation>%1 innerhalb, %2 Abweichung</translation>
    </message>
    <message>
        <source>still on</source>
        <translation>noch aktiv</translation>
    </message>
</context>
<context>
    <name>kelvo::messages</name>
    <message>
        <source>No valid serial port was found, unable to receive!</source>
        <translation>Keine gültige serielle Schnittstelle gefunden, Empfang nicht möglich!</translation>
    </message>
    <message>
        <source>&lt;%1&gt; Open failed!</source>
        <translation>&lt;%1&gt; Öffnen fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Failed to read information from &lt;%1&gt;!</source>
        <translation>Informationen von &lt;%1&gt; konnten nicht gelesen werden!</translation>
    </message>
    <message>
        <source>Set the time OK</source>
        <translation>Uhrzeit gestellt</translation>
    </message>
    <message>
        <source>Communication failure,can not set the time!(%1)</source>
        <translation>Kommunikationsfehler, die Uhrzeit kann nicht gestellt werden! (%1)</translation>
    </message>
    <message>
        <source>The logger holds %1 records; only the first %2 can be downloaded.</source>
        <translation>Der Logger enthält %1 Datensätze; nur die ersten %2 können heruntergeladen werden.</translation>
    </message>
    <message>
        <source>Total %1 Records.</source>
        <translation>Insgesamt %1 Datensätze.</translation>
    </message>
    <message>
        <source>Are you sure to download data?</source>
        <translation>Daten wirklich herunterladen?</translation>
    </message>
    <message>
        <source>Download Error!</source>
        <translation>Fehler beim Herunterladen!</translation>
    </message>
    <message>
        <source>User Break!</source>
        <translation>Vom Benutzer abgebrochen!</translation>
    </message>
    <message>
        <source>Do you want to stop downloading records?</source>
        <translation>Das Herunterladen der Datensätze abbrechen?</translation>
    </message>
    <message>
        <source>No data record,you cannot download!</source>
        <translation>Keine Datensätze vorhanden, nichts herunterzuladen!</translation>
    </message>
    <message>
        <source>You may not use this serial port. To let whoever sits at this computer use the logger, run in a terminal:</source>
        <translation>Sie dürfen diese serielle Schnittstelle nicht benutzen. Damit jeder an diesem Computer den Logger benutzen darf, führen Sie in einem Terminal aus:</translation>
    </message>
    <message>
        <source>then plug the logger in again. Or join the &quot;dialout&quot; group (sudo adduser $USER dialout), then log out and in again.</source>
        <translation>und stecken Sie den Logger neu ein. Oder treten Sie der Gruppe „dialout“ bei (sudo adduser $USER dialout) und melden Sie sich ab und wieder an.</translation>
    </message>
    <message>
        <source>File:%1</source>
        <translation>Datei:%1</translation>
    </message>
    <message>
        <source>Successfully Exported.</source>
        <translation>Erfolgreich exportiert.</translation>
    </message>
    <message>
        <source>Export Failed!</source>
        <translation>Export fehlgeschlagen!</translation>
    </message>
    <message>
        <source>It is not a regular file (a FIFO, device or socket)</source>
        <translation>Es ist keine reguläre Datei (ein FIFO, Gerät oder Socket)</translation>
    </message>
    <message>
        <source>The file is too short to be a record file</source>
        <translation>Die Datei ist zu kurz für eine Aufzeichnungsdatei</translation>
    </message>
    <message>
        <source>It is not a record file (unknown header)</source>
        <translation>Es ist keine Aufzeichnungsdatei (unbekannter Kopf)</translation>
    </message>
    <message>
        <source>It is a FIFO, not a regular file</source>
        <translation>Es ist ein FIFO, keine reguläre Datei</translation>
    </message>
    <message>
        <source>It is a device, not a regular file</source>
        <translation>Es ist ein Gerät, keine reguläre Datei</translation>
    </message>
    <message>
        <source>It is a socket, not a regular file</source>
        <translation>Es ist ein Socket, keine reguläre Datei</translation>
    </message>
    <message>
        <source>It is not a regular file</source>
        <translation>Es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Downloading, please wait...</source>
        <translation>Herunterladen, bitte warten...</translation>
    </message>
    <message>
        <source>the request could not be written to the port</source>
        <translation>die Anfrage konnte nicht an die Schnittstelle geschrieben werden</translation>
    </message>
    <message>
        <source>no complete reply within the time limit</source>
        <translation>keine vollständige Antwort innerhalb der Frist</translation>
    </message>
    <message>
        <source>the reply does not start like the logger&apos;s</source>
        <translation>die Antwort beginnt nicht wie die des Loggers</translation>
    </message>
    <message>
        <source>the reply&apos;s checksum does not match</source>
        <translation>die Prüfsumme der Antwort stimmt nicht</translation>
    </message>
    <message>
        <source>unknown failure</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>%1 is not a serial port of this computer.</source>
        <translation>%1 ist keine serielle Schnittstelle dieses Computers.</translation>
    </message>
    <message>
        <source>success</source>
        <translation>Erfolg</translation>
    </message>
</context>
<context>
    <name>kelvo::report</name>
    <message>
        <source>KelvoTest report: %1</source>
        <translation>KelvoTest-Bericht: %1</translation>
    </message>
    <message>
        <source>Judged by the profile %1</source>
        <translation>Beurteilt nach dem Profil %1</translation>
    </message>
    <message>
        <source>Result: %1</source>
        <translation>Ergebnis: %1</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>BESTANDEN</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>NICHT BESTANDEN</translation>
    </message>
    <message>
        <source>Created %1</source>
        <translation>Erstellt %1</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Trend chart</source>
        <translation>Verlaufsdiagramm</translation>
    </message>
    <message>
        <source>Time above CO2 levels</source>
        <translation>Zeit über CO2-Schwellen</translation>
    </message>
    <message>
        <source>Logger settings</source>
        <translation>Einstellungen des Loggers</translation>
    </message>
    <message>
        <source>Appendix</source>
        <translation>Anhang</translation>
    </message>
    <message>
        <source>Assessment: %1</source>
        <translation>Beurteilung: %1</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>CO2 events above the alarm (%1 PPM)</source>
        <translation>CO2-Ereignisse über dem Alarmwert (%1 PPM)</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>Criteria</source>
        <translation>Kriterien</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Excursions</source>
        <translation>Abweichungen</translation>
    </message>
    <message>
        <source>CO2 decays</source>
        <translation>CO2-Abfälle</translation>
    </message>
    <message>
        <source>Mean CO2 (ppm) by weekday and hour</source>
        <translation>Mittleres CO2 (ppm) nach Wochentag und Stunde</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>Relative humidity</source>
        <translation>Relative Luftfeuchte</translation>
    </message>
    <message>
        <source>Dew point</source>
        <translation>Taupunkt</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Luftfeuchte</translation>
    </message>
    <message>
        <source>Daily CO2</source>
        <translation>CO2 je Tag</translation>
    </message>
    <message>
        <source>CO2 category</source>
        <translation>CO2-Kategorie</translation>
    </message>
    <message>
        <source>%1 %2 %3</source>
        <translation>%1, %2. %3</translation>
    </message>
    <message>
        <source>%1 %2 %3 %4</source>
        <translation>%1, %2. %3 %4</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>once</source>
        <translation>einmal</translation>
    </message>
    <message>
        <source>twice</source>
        <translation>zweimal</translation>
    </message>
    <message>
        <source>%1 times</source>
        <translation>%1-mal</translation>
    </message>
    <message>
        <source>%1 d</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>under a minute</source>
        <translation>unter einer Minute</translation>
    </message>
    <message>
        <source>all the time</source>
        <translation>durchgehend</translation>
    </message>
    <message>
        <source>No occupied day lies in the records.</source>
        <translation>Die Aufzeichnung enthält keinen belegten Tag.</translation>
    </message>
    <message>
        <source>All %1 occupied days had a mean CO2 below %2 ppm and no run above %3 ppm longer than %4 min.</source>
        <translation>Alle %1 belegten Tage hatten ein mittleres CO2 unter %2 ppm und keine Phase über %3 ppm länger als %4 min.</translation>
    </message>
    <message>
        <source>%1 of %2 occupied day failed: </source>
        <translation>%1 von %2 belegtem Tag verfehlt: </translation>
    </message>
    <message>
        <source>%1 of %2 occupied days failed: </source>
        <translation>%1 von %2 belegten Tagen verfehlt: </translation>
    </message>
    <message>
        <source> mean CO2 %1 ppm</source>
        <translation> mittleres CO2 %1 ppm</translation>
    </message>
    <message>
        <source> %1 min above %2 ppm from %3</source>
        <translation> %1 min über %2 ppm ab %3</translation>
    </message>
    <message>
        <source>%1 stayed within %2 all the time</source>
        <translation>%1 blieb durchgehend innerhalb %2</translation>
    </message>
    <message>
        <source>%1 was outside %2 %3, %4 in all; highest %5 %6 on %7</source>
        <translation>%1 lag %3 außerhalb %2, insgesamt %4; höchster Wert %5 %6 am %7</translation>
    </message>
    <message>
        <source>%1 was outside %2 %3, %4 in all; lowest %5 %6 on %7</source>
        <translation>%1 lag %3 außerhalb %2, insgesamt %4; niedrigster Wert %5 %6 am %7</translation>
    </message>
    <message>
        <source>%1 of the time was within</source>
        <translation>%1 der Zeit lagen innerhalb</translation>
    </message>
    <message>
        <source>; %1 % is required</source>
        <translation>; gefordert sind %1 %</translation>
    </message>
    <message>
        <source> The highest %1-hour MKT, %2 %3</source>
        <translation> Die höchste MKT über %1 Stunden, %2 %3</translation>
    </message>
    <message>
        <source>, is within %1 %2</source>
        <translation>, liegt innerhalb von %1 %2</translation>
    </message>
    <message>
        <source>, is above %1 %2</source>
        <translation>, liegt über %1 %2</translation>
    </message>
    <message>
        <source> (the records span less than that).</source>
        <translation> (die Aufzeichnung ist kürzer).</translation>
    </message>
    <message>
        <source>Occupied: %1. A day passes when its mean CO2 is below %2 ppm and no run above %3 ppm lasts longer than %4 min.</source>
        <translation>Belegt: %1. Ein Tag ist erfüllt, wenn sein mittleres CO2 unter %2 ppm liegt und keine Phase über %3 ppm länger als %4 min dauert.</translation>
    </message>
    <message>
        <source>Category %1 was met for %2 % of the occupied time; the target is category %3.</source>
        <translation>Kategorie %1 wurde für %2 % der belegten Zeit erreicht; das Ziel ist Kategorie %3.</translation>
    </message>
    <message>
        <source>The records do not show enough occupied time.</source>
        <translation>Die Aufzeichnung zeigt nicht genug belegte Zeit.</translation>
    </message>
    <message>
        <source>Occupied: %1. Categories by CO2 above outdoor air (%2 ppm); a category is met when %3 % of the occupied time is within it.</source>
        <translation>Belegt: %1. Kategorien nach CO2 über der Außenluft (%2 ppm); eine Kategorie ist erreicht, wenn %3 % der belegten Zeit in ihr liegen.</translation>
    </message>
    <message>
        <source>%1 within %2</source>
        <translation>%1 innerhalb %2</translation>
    </message>
    <message>
        <source> for %1 % of the occupied time</source>
        <translation> für %1 % der belegten Zeit</translation>
    </message>
    <message>
        <source> for %1 % of the time</source>
        <translation> für %1 % der Zeit</translation>
    </message>
    <message>
        <source>, and the highest %1-hour MKT at most %2 %3</source>
        <translation>, und die höchste MKT über %1 Stunden höchstens %2 %3</translation>
    </message>
    <message>
        <source>, the highest %1-hour MKT at most %2 %3</source>
        <translation>, die höchste MKT über %1 Stunden höchstens %2 %3</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Jan.</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb.</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>März</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr.</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug.</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep.</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt.</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov.</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez.</translation>
    </message>
    <message>
        <source>KelvoTest building report: %1</source>
        <translation>KelvoTest-Gebäudebericht: %1</translation>
    </message>
    <message>
        <source>All rooms</source>
        <translation>Alle Räume</translation>
    </message>
    <message>
        <source>Chosen rooms</source>
        <translation>Ausgewählte Räume</translation>
    </message>
    <message>
        <source>No room of %1 fails.</source>
        <translation>Keiner von %1 Räumen fällt durch.</translation>
    </message>
    <message>
        <source>1 room of %1 fails.</source>
        <translation>1 von %1 Räumen fällt durch.</translation>
    </message>
    <message>
        <source>%2 rooms of %1 fail.</source>
        <translation>%2 von %1 Räumen fallen durch.</translation>
    </message>
    <message>
        <source>1 room has no records in the period.</source>
        <translation>1 Raum hat im Zeitraum keine Messwerte.</translation>
    </message>
    <message>
        <source>%1 rooms have no records in the period.</source>
        <translation>%1 Räume haben im Zeitraum keine Messwerte.</translation>
    </message>
    <message>
        <source>Rooms, worst first</source>
        <translation>Räume, der schlechteste zuerst</translation>
    </message>
    <message>
        <source>Room</source>
        <translation>Raum</translation>
    </message>
    <message>
        <source>Days passed</source>
        <translation>Tage bestanden</translation>
    </message>
    <message>
        <source>In range</source>
        <translation>Im Bereich</translation>
    </message>
    <message>
        <source>95th percentile CO2 (ppm)</source>
        <translation>95. Perzentil CO2 (ppm)</translation>
    </message>
    <message>
        <source>Above 1500 ppm</source>
        <translation>Über 1500 ppm</translation>
    </message>
    <message>
        <source>Coverage</source>
        <translation>Abdeckung</translation>
    </message>
    <message>
        <source>Worst day</source>
        <translation>Schlechtester Tag</translation>
    </message>
    <message>
        <source>no records in the period</source>
        <translation>keine Messwerte im Zeitraum</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1: %2 ppm</source>
        <translation>%1: %2 ppm</translation>
    </message>
    <message>
        <source>%1: %2 %3</source>
        <translation>%1: %2 %3</translation>
    </message>
    <message>
        <source>Sensor health</source>
        <translation>Sensorzustand</translation>
    </message>
    <message>
        <source>%1 of %2 records flagged</source>
        <translation>%1 von %2 Datensätzen markiert</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Markierung</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Letzte</translation>
    </message>
    <message>
        <source>suspect</source>
        <translation>fraglich</translation>
    </message>
    <message>
        <source>Integrity of the record</source>
        <translation>Unversehrtheit der Aufzeichnung</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Values corrected by the calibration of %1: %2</source>
        <translation>Werte korrigiert durch die Kalibrierung vom %1: %2</translation>
    </message>
    <message>
        <source>Alarm %1: %2 to %3 (%4), extreme %5</source>
        <translation>Alarm %1: %2 bis %3 (%4), Extremwert %5</translation>
    </message>
    <message>
        <source>Alarm %1: from %2, still on at the newest record (%3), extreme %4</source>
        <translation>Alarm %1: ab %2, beim neuesten Datensatz noch aktiv (%3), Extremwert %4</translation>
    </message>
    <message>
        <source>No alarm by the profile&apos;s %1 alarm rule(s).</source>
        <translation>Kein Alarm nach den %1 Alarmregeln des Profils.</translation>
    </message>
</context>
<context>
    <name>kelvo::tables</name>
    <message>
        <source>Record</source>
        <translation>Datensatz</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>TEMP(℃)</source>
        <translation>TEMP(℃)</translation>
    </message>
    <message>
        <source>TEMP(℉)</source>
        <translation>TEMP(℉)</translation>
    </message>
    <message>
        <source>Humidity(%RH)</source>
        <translation>Feuchte(%rF)</translation>
    </message>
    <message>
        <source>DP(℃)</source>
        <translation>TP(℃)</translation>
    </message>
    <message>
        <source>DP(℉)</source>
        <translation>TP(℉)</translation>
    </message>
    <message>
        <source>CO2(PPM)</source>
        <translation>CO2(ppm)</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Record Parameters</source>
        <translation>Aufzeichnungsparameter</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Total Records</source>
        <translation>Datensätze gesamt</translation>
    </message>
    <message>
        <source>Record Interval</source>
        <translation>Aufzeichnungsintervall</translation>
    </message>
    <message>
        <source>CO2 AlarmV</source>
        <translation>CO2-Alarmwert</translation>
    </message>
    <message>
        <source>Alarm Records</source>
        <translation>Alarmdatensätze</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Temp(℃)</source>
        <translation>Temp(℃)</translation>
    </message>
    <message>
        <source>Temp(℉)</source>
        <translation>Temp(℉)</translation>
    </message>
    <message>
        <source>Humi(%RH)</source>
        <translation>Feuchte(%rF)</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Minimum at</source>
        <translation>Minimum am</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Maximum at</source>
        <translation>Maximum am</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Std. deviation</source>
        <translation>Standardabw.</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Werte</translation>
    </message>
    <message>
        <source>Left out</source>
        <translation>Fehlend</translation>
    </message>
    <message>
        <source>MKT</source>
        <translation>MKT</translation>
    </message>
    <message>
        <source>CO2 above(PPM)</source>
        <translation>CO2 über(ppm)</translation>
    </message>
    <message>
        <source>Time above</source>
        <translation>Zeit darüber</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Anteil</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Longest event</source>
        <translation>Längstes Ereignis</translation>
    </message>
    <message>
        <source>Longest from</source>
        <translation>Längstes ab</translation>
    </message>
    <message>
        <source>Peak(PPM)</source>
        <translation>Spitze(ppm)</translation>
    </message>
    <message>
        <source>Criterion</source>
        <translation>Kriterium</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>Kennzahlen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Occupied</source>
        <translation>Belegt</translation>
    </message>
    <message>
        <source>Mean CO2 (ppm)</source>
        <translation>Mittleres CO2 (ppm)</translation>
    </message>
    <message>
        <source>Longest run above</source>
        <translation>Längste Phase über</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Extreme</source>
        <translation>Extremwert</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>Peak (ppm)</source>
        <translation>Spitze (ppm)</translation>
    </message>
    <message>
        <source>End (ppm)</source>
        <translation>Ende (ppm)</translation>
    </message>
    <message>
        <source>Air changes/h</source>
        <translation>Luftwechsel/h</translation>
    </message>
    <message>
        <source>R²</source>
        <translation>R²</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Daily CO2</source>
        <translation>CO2 je Tag</translation>
    </message>
    <message>
        <source>CO2 bands (occupied)</source>
        <translation>CO2-Bereiche (belegt)</translation>
    </message>
    <message>
        <source>Rebreathed fraction (occupied)</source>
        <translation>Rückatmungsanteil (belegt)</translation>
    </message>
    <message>
        <source>CO2 category</source>
        <translation>CO2-Kategorie</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Luftfeuchte</translation>
    </message>
    <message>
        <source>Dew point</source>
        <translation>Taupunkt</translation>
    </message>
    <message>
        <source>CO2</source>
        <translation>CO2</translation>
    </message>
    <message>
        <source>Absolute humidity</source>
        <translation>Absolute Feuchte</translation>
    </message>
    <message>
        <source>VPD</source>
        <translation>Dampfdruckdefizit</translation>
    </message>
    <message>
        <source>Preservation</source>
        <translation>Erhaltung</translation>
    </message>
    <message>
        <source>CO2 decays</source>
        <translation>CO2-Abfälle</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>bestanden</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>nicht bestanden</translation>
    </message>
    <message>
        <source>info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>keine Daten</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>NICHT BESTANDEN</translation>
    </message>
    <message>
        <source>above</source>
        <translation>darüber</translation>
    </message>
    <message>
        <source>below</source>
        <translation>darunter</translation>
    </message>
    <message>
        <source>fitted</source>
        <translation>angepasst</translation>
    </message>
    <message>
        <source> (alarm)</source>
        <translation> (Alarm)</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Min at</source>
        <translation>Min am</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Max at</source>
        <translation>Max am</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SAbw</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Longest</source>
        <translation>Längstes</translation>
    </message>
    <message>
        <source>Peak</source>
        <translation>Spitze</translation>
    </message>
    <message>
        <source>Excess</source>
        <translation>Überschreitung</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>No finding</source>
        <translation>Kein Befund</translation>
    </message>
    <message>
        <source>Humidity held</source>
        <translation>Feuchte klemmt</translation>
    </message>
    <message>
        <source>Flat line</source>
        <translation>Flache Linie</translation>
    </message>
    <message>
        <source>Spike</source>
        <translation>Sprung</translation>
    </message>
    <message>
        <source>Reads low</source>
        <translation>Zeigt zu niedrig</translation>
    </message>
    <message>
        <source>Baseline jump</source>
        <translation>Grundlinie springt</translation>
    </message>
    <message>
        <source>Clamped</source>
        <translation>Festgeklemmt</translation>
    </message>
    <message>
        <source>Time back</source>
        <translation>Zeit zurück</translation>
    </message>
    <message>
        <source>Far from download</source>
        <translation>Fern vom Auslesen</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Erste</translation>
    </message>
    <message>
        <source>Flagged records</source>
        <translation>Markierte</translation>
    </message>
    <message>
        <source>Temperature range</source>
        <translation>Temperaturbereich</translation>
    </message>
    <message>
        <source>Humidity range</source>
        <translation>Feuchtebereich</translation>
    </message>
    <message>
        <source>CO2 range</source>
        <translation>CO2-Bereich</translation>
    </message>
</context>
<context>
    <name>kelvo::time</name>
    <message>
        <source>%d/%m/%y %H:%M:%S</source>
        <translation>%d.%m.%y %H:%M:%S</translation>
    </message>
    <message>
        <source>%d/%m/%y %H:%M</source>
        <translation>%d.%m.%y %H:%M</translation>
    </message>
    <message>
        <source>dd/MM/yyyy HH:mm:ss</source>
        <translation>dd.MM.yyyy HH:mm:ss</translation>
    </message>
    <message>
        <source>%d/%m/%y</source>
        <translation>%d.%m.%y</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
</context>
</TS>
