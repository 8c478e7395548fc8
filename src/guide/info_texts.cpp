/*
 * Builds the German texts for release notes, help, FAQ and program information as plain strings.
 * The last three are written as sections of lines that one joiner turns into text, so their
 * spacing comes from a single place; the release notes are assembled from a version list the
 * caller passes in. The storage limit, program version and archive file name come from shared
 * constants, while most other wording is fixed prose that has to be kept in step with the program
 * by hand.
 */
#include "guide/info_texts.h"

#include "core/app_metadata.h"
#include "text/text.h"
#include "updates/version_catalog.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace tevlo::guide {
namespace {

// Upper bound, not a fixed length: a list of 3 versions shows 3, a list of 12 shows the first 8.
constexpr std::size_t RELEASE_NOTES_ENTRY_COUNT = 8;

// Only Windows is named; other desktops call it simply the system tray, and
// there the program starts with the user's login.
#ifdef _WIN32
constexpr std::string_view TRAY_SENTENCE = "Tevlo News Watcher läuft im Windows-System-Tray.";
// Carries its own "- " because it is placed among the bullets of the right-click section, whereas
// the tray sentence stands as a section by itself. Both names have to be defined in either branch,
// since the help text uses them on every platform.
constexpr std::string_view AUTOSTART_LINE = "- Autostart: legt fest, ob die Anwendung mit Windows startet.";
#else
constexpr std::string_view TRAY_SENTENCE = "Tevlo News Watcher läuft im System-Tray.";
constexpr std::string_view AUTOSTART_LINE = "- Autostart: legt fest, ob die Anwendung beim Anmelden startet.";
#endif

using Section = std::vector<std::string>;

// Sections apart by one empty line, the text ending in a line feed.
std::string joined_sections(std::initializer_list<Section> sections) {
    std::string text;
    for (const Section& section : sections) {
        // The separator goes in front of a section, and only once there is text, so the result
        // never starts with an empty line on its account. Sections {"A"} and {"B"} give "A", an
        // empty line, "B" and a final line feed. An empty section in the middle would still add
        // its separator and leave two empty lines.
        if (!text.empty()) {
            text += '\n';
        }
        // Lines come without a line feed of their own, as one is added after each; a feed inside a
        // line would show up as an extra break.
        for (const std::string& line : section) {
            text += line;
            text += '\n';
        }
    }
    return text;
}

// Returns a std::string so that it can stand between two literals joined with +, which the
// language does not allow for literals alone. The digits are plain: 1500 would read "1500",
// without a thousands separator.
std::string stored_entry_limit() { return std::to_string(core::MAX_STORED_TIMELINE_ENTRY_COUNT); }

}  // namespace

std::string release_notes_text(std::string_view versions_text, std::string_view product_page) {
    const std::vector<updates::VersionEntry> entries = updates::parse_versions_text(versions_text);
    // Built before the list is tested because both forms of the text show it. The explicit
    // std::string is needed, as a literal and a string_view cannot simply be added.
    const std::string website = "Website: " + std::string(product_page);
    // A version list that yields no entries is no error for the caller: the text says that no
    // notes are available locally and still names the website, but leaves out the program version.
    if (entries.empty()) {
        return "Release-Hinweise\n\nZurzeit sind lokal keine Versionshinweise verfügbar.\n" + website;
    }
    std::string text = "Release-Hinweise\n\nAktuelle Programmversion: " + std::string(core::APP_VERSION) + "\n" +
                       website + "\n\nLetzte Versionsstände:\n\n";
    // The entries are taken in the order the parser returns them, without sorting. The heading
    // promises the latest versions, so the newest have to come first in the list.
    const std::size_t shown = std::min(entries.size(), RELEASE_NOTES_ENTRY_COUNT);
    for (std::size_t index = 0; index < shown; ++index) {
        const updates::VersionEntry& entry = entries[index];
        text += entry.version + " - " + entry.title + "\n";
        // A missing description adds no line at all; otherwise the entry would be followed by two
        // empty lines instead of one. With version "1.2", title "Suche" and no description, the
        // entry is "1.2 - Suche" and an empty line.
        if (!entry.description.empty()) {
            text += entry.description + "\n";
        }
        text += "\n";
    }
    // Each entry leaves an empty line behind it, the last one too, which is why the end is trimmed
    // and a single line feed put back. The local variable does not hide the namespace of the same
    // name: before "::" the compiler looks only for namespaces, types and templates.
    return text::trim(text) + "\n";
}

// The storage limit is filled in from its constant, but the reminder's figures are typed into the
// prose: 30 seconds, then a factor of 1.5, which makes 45 and 67.5 seconds, and an end after three
// hours. A change to the reminder's timing therefore needs a change here as well. The quoted menu
// entries and switches are likewise plain text and do not follow a renamed label.
std::string help_text() {
    // Each inner brace group is one section and each comma inside it ends a line. Neighbouring
    // literals without a comma merge into one line, which is how long bullets are wrapped here; a
    // comma forgotten between two bullets would join them without any compile error. The
    // string_view constants are wrapped in std::string because that conversion has to be explicit.
    return joined_sections({
        {"Hilfe zur Bedienung"},
        {std::string(TRAY_SENTENCE)},
        {
            "Linksklick auf das Tray-Symbol:",
            "- Öffnet die gemeinsame Liste \"Alles Neue\" mit Artikeln, Jobs, Wohnungen, Sitzungen und den neuesten "
            "Kommentaren.",
            "- Wie viele Einträge die Liste zeigt, wählen Sie im Tray-Menü unter \"Anzahl Einträge\".",
            "- Einträge über diese Anzahl hinaus bleiben im lokalen Archiv erhalten.",
            "- Gespeichert werden höchstens " + stored_entry_limit() +
                " Einträge. Aktuelle Einträge bleiben dabei immer erhalten, gekürzt wird nur das Archiv.",
            "- Sortierung: aktuelle Einträge zuerst, darin neue vor gelesenen; archivierte Einträge stehen am Ende.",
            "- Archivierte Einträge tragen die Kennzeichnung \"Archiv\". Der Schalter \"Archiv anzeigen\" blendet sie "
            "ein oder aus.",
            "- Die Zeit eines Eintrags stammt von der Webseite: aus der Übersicht, aus seiner Detailseite oder aus der "
            "veröffentlichten Zeitliste. Fehlt sie dort, gilt der Zeitpunkt, zu dem die App den Eintrag zuerst "
            "gesehen hat.",
            "- Sitzungen stehen mit \"angekündigt:\" und dem Zeitpunkt in der Liste, zu dem die App sie zuerst bemerkt "
            "hat. Wird eine Sitzung erst später als drei Tage vor ihrem Termin bemerkt, wird sie auf drei Tage vor "
            "dem Termin einsortiert.",
            "- Die Datei entry-times.json mit den bekannten Eintragszeiten wird beim Start und nach jeder "
            "erfolgreichen Abfrage still abgeglichen.",
            "- \"Alles gelesen\" im Kopfbereich markiert alle gespeicherten Einträge der aktiven Ressorts als "
            "gelesen, \"Alles auf neu setzen\" markiert sie wieder als neu.",
            "- Die farbigen Kacheln zeigen je Ressort die neuen und gelesenen Einträge. Ein Klick auf eine Kachel "
            "öffnet die Seite des Ressorts, bei \"Alles\" die Startseite von Tevlo News.",
            "- Das Suchfeld durchsucht die Liste lokal. Es öffnet nichts und markiert nichts als gelesen.",
            "- Der kleine Schalter einer Kachel blendet ihr Ressort aus oder wieder ein; der Schalter der Kachel "
            "\"Alles\" zeigt alle ausgeblendeten Ressorts wieder an.",
            "- Die Kopfzeile der Liste nennt, wie viele Ressorts aktiv und wie viele ausgeblendet sind.",
            "- Ein Klick auf einen Eintrag öffnet seine Seite im Browser und markiert ihn als gelesen.",
            "- Der Link \"Zur Webseite\" zeigt beim Darüberfahren, wohin er führt. Bei Jobs, Wohnungen und Sitzungen "
            "ist das die Übersichtsseite, auf der die App den Eintrag per Textsuche zu markieren versucht.",
        },
        {
            "Rechtsklick auf das Tray-Symbol:",
            "- Alles Neue anzeigen: öffnet die Liste \"Alles Neue\", wie ein Linksklick.",
            "- Jetzt abfragen: startet sofort einen zusätzlichen Abruf.",
            "- Anzahl Einträge: legt fest, wie viele Einträge \"Alles Neue\" zeigt.",
            "- Archiv: exportiert die archivierten Einträge als JSON-Datei oder leert das Archiv nach einer Rückfrage.",
            "- Zur Webseite: öffnet die Webseite des Programms im Browser.",
            "- Protokoll anzeigen: zeigt das Protokoll der Anwendung.",
            "- Fehler melden: erstellt einen Fehlerbericht als ZIP-Datei und bereitet eine E-Mail an den Support vor.",
            "- Update-Center: zeigt den Versionsstand und prüft auf Wunsch sofort, ob es eine neuere Version gibt.",
            "- Diagnose / Reparatur: zeigt Pfade, Protokolldatei, Registry-Auszug und Autostart und repariert auf "
            "Wunsch den Autostart.",
            "- Sicherheit / Prüfsummen: zeigt die SHA-256-Prüfsummen der Programm- und Release-Dateien.",
            "- Ersteinrichtung: öffnet die wichtigsten Einstellungen in einem Fenster.",
            "- Hilfe zur Bedienung: zeigt diese Hilfe.",
            "- FAQ: beantwortet häufige Fragen.",
            "- Release-Hinweise: zeigt die letzten Versionsstände.",
            "- Info: zeigt Version, Kontakt und weitere Programmangaben.",
            "- Aktiv / Inaktiv: schaltet die Überwachung ein oder aus.",
            std::string(AUTOSTART_LINE),
            "- Sound bei neuen Einträgen: schaltet die Ansage neuer Einträge ein oder aus; der Schalter spielt beim "
            "Anklicken immer sofort eine Probe ab, auch beim Ausschalten.",
            "- Abfragen pro Tag: legt fest, wie oft die Webseite am Tag abgefragt wird.",
            "- Beenden: schließt die Anwendung kontrolliert.",
        },
        {
            "Fair Use:",
            "- Die Anwendung nutzt HTTP-Caches.",
            "- Vorschaubilder werden lokal zwischengespeichert.",
            "- Geplante Abrufe werden serverfreundlich verschoben.",
        },
        {
            "Sound-Erinnerung:",
            "- Bei neuen ungelesenen Meldungen beginnt die Wiederholung nach 30 Sekunden.",
            "- Danach wächst der Abstand jeweils auf das 1,5-Fache.",
            "- Wenn Sie alle Meldungen testweise auf neu setzen, erfolgt die erste Ansage sofort.",
            "- Die Wiederholung endet, sobald Sie das Tray-Symbol anwählen, spätestens aber nach drei Stunden.",
        },
    });
}

// Each question is the first line of its section and the answers follow as bullets, so a new
// question needs a brace group of its own to get an empty line before it. The sorting rule for
// meetings is also told in the help text, and both have to agree: a meeting on the 20th first
// noticed on the 19th is sorted as the 17th, while one noticed on the 10th keeps the 10th.
std::string faq_text() {
    return joined_sections({
        {"FAQ"},
        {
            "Was macht die Anwendung?",
            "- Sie beobachtet aus dem System-Tray die Startseite von Tevlo News.",
            "- Neue Artikel, Jobs, Wohnungen, Sitzungen und Kommentare erscheinen im Tray und werden auf Wunsch "
            "angesagt.",
            "- Gespeichert bleiben höchstens " + stored_entry_limit() +
                " Einträge; Einträge, die von der Webseite verschwunden sind, stehen am Ende der Liste.",
        },
        {
            "Geht etwas verloren, wenn ich ein Ressort ausblende?",
            "- Nein. Ausgeblendete Ressorts werden weiter abgefragt und gespeichert.",
            "- Sie werden nur nicht angezeigt und nicht angesagt, solange sie ausgeschaltet sind.",
            "- Der Schalter \"Alles\" schaltet alle Ressorts wieder ein.",
        },
        {
            "Wie werden Sitzungen einsortiert?",
            "- Maßgeblich ist der Zeitpunkt, zu dem die App die Sitzung zuerst bemerkt hat; er steht mit "
            "\"angekündigt:\" am Eintrag.",
            "- Liegt dieser Zeitpunkt weniger als 3 Tage vor der Sitzung, wird zum Sortieren der Sitzungstermin "
            "minus 3 Tage verwendet.",
        },
        {
            "Kann ich das Archiv sichern oder leeren?",
            "- Ja. Der Tray-Eintrag \"Archiv\" exportiert die Archivdatei als JSON.",
            "- Dort lassen sich nach einer Rückfrage auch nur die archivierten Einträge löschen; aktuelle Einträge "
            "bleiben erhalten.",
        },
        {
            "Kann ich in Alles Neue suchen?",
            "- Ja. Das Suchfeld filtert lokal nach Titel, Kurztext, Ressort, Zeitstempel und Quelle.",
            "- Die Suche öffnet nichts und markiert nichts als gelesen.",
        },
        {
            "Was kann Diagnose / Reparatur?",
            "- Das Fenster zeigt Pfade, Protokolldatei, einen Registry-Auszug und beide Autostart-Wege.",
            "- \"Autostart reparieren\" schreibt den Autostart aus der aktuellen Einstellung neu.",
        },
        {
            "Wozu dient Sicherheit / Prüfsummen?",
            "- Es zeigt lokale SHA-256-Prüfsummen der Programm- und Release-Dateien.",
            "- Liegt ein lokales VirusTotal-Protokoll vor, zeigt es auch dieses.",
        },
        {
            "Warum reagieren manche Virenscanner empfindlich?",
            "- Unsignierte Windows-Programme können heuristische Prüfungen auslösen.",
            "- Ein selbst signiertes Zertifikat hilft bei öffentlichen Vertrauensprüfungen nicht.",
            "- Das Programm wird deshalb so unauffällig wie möglich gebaut.",
        },
        {
            "Gibt es Versionen für andere Plattformen?",
            "- Nein. Geplant ist derzeit nur die Windows-Tray-Version.",
        },
        {
            "Wie läuft Support?",
            "- Unterstützung bei Problemen erfolgt gern im Rahmen der zeitlichen Möglichkeiten.",
            "- Ein Anspruch auf Reaktion oder Fehlerbehebung besteht nicht.",
        },
    });
}

// Contact data and addresses come from the caller, while name, version, author and archive file
// name come from the program's constants. The five topics are counted and listed in fixed prose,
// matching the five values of Topic, so a further topic means rewording that section.
std::string info_text(const ContactFacts& contact) {
    // Under the update heading, the lines that begin with two blanks are separate entries that
    // continue the bullet above, broken by hand and indented to align with its words. They need
    // their commas, unlike the wrapped literals further down, which form one line.
    return joined_sections({
        {"Programminfo"},
        {
            "Name: " + std::string(core::APP_NAME),
            "Version: " + std::string(core::APP_VERSION),
            "Autor: " + std::string(core::APP_AUTHOR),
            "Kontakt: " + contact.support_mail,
            "Programm-Webseite: " + contact.product_page,
            "News-Quelle: " + contact.news_site,
        },
        {
            "Update-Prüfung:",
            "- Die App prüft beim Start und beim ersten erfolgreichen Internetkontakt, ob eine neuere Version",
            "  veröffentlicht ist, danach mindestens alle vier Wochen.",
            "- Gibt es eine neuere Version, bietet ein Hinweisfenster an,",
            "  die Versionsseite zu öffnen.",
            "- Das Update-Center im Tray-Menü prüft auf Wunsch sofort.",
        },
        {
            "Archiv:",
            "- Archivierte Einträge liegen in der lokalen Datei \"" + std::string(core::ARCHIVE_FILENAME) +
                "\", nicht in der Registry.",
            "- Insgesamt werden höchstens " + stored_entry_limit() +
                " Einträge gespeichert; aktuelle Einträge stehen vor dem Archiv.",
            "- Das Archiv lässt sich als JSON exportieren oder nach einer Rückfrage leeren.",
        },
        {
            "Ressortfilter:",
            "- Die fünf Ressorts Artikel, Jobs, Wohnungen, Sitzungen und Kommentare lassen sich in \"Alles Neue\" "
            "einzeln ein- und ausblenden.",
            "- Ausgeblendete Ressorts werden weiterhin gespeichert.",
        },
        {
            "Zusätzliche Werkzeuge:",
            "- Update-Center, Diagnose / Reparatur, Sicherheit / Prüfsummen und Ersteinrichtung sind direkt im "
            "Tray-Menü erreichbar.",
            "- Alles Neue kann lokal durchsucht werden; die Suche verändert den Lesestatus nicht.",
        },
    });
}

}  // namespace tevlo::guide
