/*
 * Checks how news records turn into JSON maps and back, and how they get their identity. Reading a
 * map trims the texts, fills in defaults, normalises the addresses of comments and service
 * entries, and then builds an id if none is stored, so the id tests rest on the same rules as the
 * address tests. Ids are strict digests or addresses, while the lookup keys at the end are looser
 * and match titles whose spacing or letter case differs. The last test covers the error type that
 * carries a fetch status.
 */
#include "news/records.h"

#include "core/app_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tevlo::news {
namespace {

// Passed explicitly in the address cases, so their expected results don't depend on the configured
// site. The trailing slash makes it the site root that relative references resolve against.
constexpr std::string_view BASE = "https://news.tevlo.example/";

// An ordered_json iterates in insertion order, so this returns the keys as they were written. A
// plain json would give them sorted by name and hide a changed order.
std::vector<std::string> keys_of(const nlohmann::ordered_json& map) {
    std::vector<std::string> keys;
    for (const auto& item : map.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// A SHA-256 digest has 32 bytes, which makes 64 hex digits. The length check is needed because an
// empty text has no wrong character either and would pass the second condition.
bool is_lower_hex_digest(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Stored maps come back through both JSON flavours: the ordered one handed
// around in memory and the plain one a parser gives.
template <class Record>
void expect_round_trip(const Record& record, const std::vector<std::string>& expected_keys) {
    const nlohmann::ordered_json map = record.to_dict();
    EXPECT_EQ(keys_of(map), expected_keys);
    // Dumping and parsing again shows that the key order also survives the trip through text, not
    // just in the map handed back by to_dict.
    EXPECT_EQ(keys_of(nlohmann::ordered_json::parse(map.dump())), expected_keys);
    EXPECT_EQ(Record::from_dict(map), record);
    // The plain parser sorts its keys, so this passes only if from_dict finds fields by name and
    // not by position.
    EXPECT_EQ(Record::from_dict(nlohmann::json::parse(map.dump())), record);
}

TEST(RecordMapForm, ArticleRoundTripKeepsKeyOrder) {
    // The flags are the opposite of their defaults, which are read and not archived. A flag lost
    // on the way would come back as its default and break the comparison.
    const Article article{
        .title = "Neue Straße für Kiel",
        .url = "https://news.tevlo.example/neue-strasse/",
        .image_url = "https://news.tevlo.example/bild.jpg",
        .summary = "Der Bau beginnt.",
        .published_text = "12.05.2025 08:15 Uhr",
        .published_iso = "2025-05-12T08:15",
        .read = false,
        .archived = true,
        .archived_iso = "2025-05-13T09:00:00",
    };
    expect_round_trip(article, {"title", "url", "image_url", "summary", "published_text", "published_iso", "read",
                                "archived", "archived_iso"});
    // Pins the exact text as well: no spaces between the parts, and ß and ü written as UTF-8
    // instead of as escapes.
    EXPECT_EQ(article.to_dict().dump(),
              R"({"title":"Neue Straße für Kiel","url":"https://news.tevlo.example/neue-strasse/",)"
              R"("image_url":"https://news.tevlo.example/bild.jpg","summary":"Der Bau beginnt.",)"
              R"("published_text":"12.05.2025 08:15 Uhr","published_iso":"2025-05-12T08:15",)"
              R"("read":false,"archived":true,"archived_iso":"2025-05-13T09:00:00"})");
}

TEST(RecordMapForm, RecentCommentRoundTripKeepsKeyOrder) {
    // Reading back normalises both addresses, so they are given in normal form here: the article
    // address ends in a slash and has no query, while the comment address keeps its query and
    // fragment. Any other form would come back changed and fail the round trip.
    const RecentComment comment{
        .author = "Anna",
        .article_title = "Neue Straße",
        .article_url = "https://news.tevlo.example/neue-strasse/",
        .comment_url = "https://news.tevlo.example/neue-strasse/?x=1#comment-12",
        .raw_text = "Anna bei Neue Straße",
        .comment_id = "https://news.tevlo.example/neue-strasse/?x=1#comment-12",
        .published_iso = "2025-05-12T09:30",
        .read = false,
        .archived = true,
        .archived_iso = "2025-05-13T09:00:00",
    };
    expect_round_trip(comment, {"author", "article_title", "article_url", "comment_url", "raw_text", "comment_id",
                                "published_iso", "read", "archived", "archived_iso"});
}

TEST(RecordMapForm, ServiceEntryRoundTripKeepsKeyOrder) {
    // The id is not the digest of these fields; it belongs to the job entry used further down. The
    // round trip therefore also shows that a stored id is kept and not computed again.
    const ServiceEntry entry{
        .category = "meetings",
        .category_label = "Sitzung",
        .title = "Bauausschuss",
        .url = "https://news.tevlo.example/bekanntmachungen/",
        .published_text = "angekündigt: 12.05.2025 10:00 Uhr",
        .published_iso = "2025-05-12T10:00",
        .summary = "Rathaus, Saal 2",
        .entry_id = "f21ba6fc252faf43923b7ca646036bbe30b4b7ad49e58bd363644c49bcc343fd",
        .event_iso = "2025-05-20T18:00",
        .event_text = "20.05.2025 18:00 Uhr",
        .read = false,
        .archived = true,
        .archived_iso = "2025-05-13T09:00:00",
    };
    expect_round_trip(entry, {"category", "category_label", "title", "url", "published_text", "published_iso",
                              "summary", "entry_id", "event_iso", "event_text", "read", "archived", "archived_iso"});
}

TEST(RecordFromDict, EmptyOrNonObjectGivesDefaults) {
    // Null, an array, a string and a number are treated like an empty object and don't throw.
    for (const nlohmann::json& map : {nlohmann::json::object(), nlohmann::json(), nlohmann::json::array({1, 2}),
                                      nlohmann::json("title"), nlohmann::json(7)}) {
        const Article article = Article::from_dict(map);
        EXPECT_EQ(article, Article{}) << map.dump();
        // A record without the flag counts as read, so old or damaged data doesn't show up as new.
        EXPECT_TRUE(article.read);
        EXPECT_FALSE(article.archived);

        const RecentComment comment = RecentComment::from_dict(map);
        EXPECT_TRUE(comment.read);
        // With no address to serve as the id, the comment falls back to a digest, even when every
        // part of it is empty.
        EXPECT_TRUE(is_lower_hex_digest(comment.comment_id)) << comment.comment_id;

        const ServiceEntry entry = ServiceEntry::from_dict(map);
        EXPECT_TRUE(entry.read);
        // An empty address stays empty instead of turning into the site root, so the id is the
        // digest of four empty parts.
        EXPECT_EQ(entry.entry_id, build_service_entry_id("", "", "", ""));
    }
}

TEST(RecordFromDict, FlagTruthiness) {
    struct Case {
        nlohmann::json value;
        bool truth;
    };
    // Strings and containers count as true when they hold something, whatever the content: "false"
    // and "0" are true, and so is an array holding just 0. Numbers are true unless they are zero.
    const std::vector<Case> cases = {
        {true, true},          {false, false},
        {"false", true},       {"0", true},
        {"", false},           {nullptr, false},
        {0, false},            {0.0, false},
        {1, true},             {-1, true},
        {0.5, true},           {nlohmann::json::array(), false},
        {nlohmann::json::array({0}), true},
        {nlohmann::json::object(), false},  {nlohmann::json::object({{"a", 1}}), true},
    };
    for (const Case& c : cases) {
        const nlohmann::json map = {{"read", c.value}, {"archived", c.value}};
        EXPECT_EQ(Article::from_dict(map).read, c.truth) << c.value.dump();
        EXPECT_EQ(RecentComment::from_dict(map).archived, c.truth) << c.value.dump();
        EXPECT_EQ(ServiceEntry::from_dict(map).archived, c.truth) << c.value.dump();
    }
    // A missing flag is not the same as a null one. Null makes read false in the cases above,
    // while a missing key leaves the default, true.
    const ServiceEntry missing = ServiceEntry::from_dict(nlohmann::json{{"title", "x"}});
    EXPECT_TRUE(missing.read);
    EXPECT_FALSE(missing.archived);
}

TEST(RecordFromDict, TextFieldsAreTrimmedAndOnlyStringsCount) {
    // Values of another type become empty texts and are not converted, so the number 5 doesn't
    // turn into "5". The title begins with a no-break space, which has to be trimmed like an
    // ordinary one.
    const nlohmann::json map = {
        {"title", "\u00A0 Neue Straße \t"},
        {"url", "  /titel?replytocom=5 "},
        {"image_url", 5},
        {"summary", nullptr},
        {"published_text", true},
        {"published_iso", nlohmann::json::array({"2025-05-12T08:15"})},
        {"archived_iso", {{"iso", "2025-05-13T09:00:00"}}},
    };
    const Article article = Article::from_dict(map);
    EXPECT_EQ(article.title, "Neue Straße");
    // Articles take their address as stored; only comments and service entries normalise.
    EXPECT_EQ(article.url, "/titel?replytocom=5");
    EXPECT_EQ(article.image_url, "");
    EXPECT_EQ(article.summary, "");
    EXPECT_EQ(article.published_text, "");
    EXPECT_EQ(article.published_iso, "");
    EXPECT_EQ(article.archived_iso, "");
}

TEST(UrlNormalize, ArticleAndCommentRules) {
    struct Case {
        std::string_view url;
        std::string_view article;
        std::string_view comment;
    };
    // The article rule drops query and fragment and ends the path with a slash; the comment rule
    // keeps both and leaves the path as it is. So " titel " gives .../titel/ for an article and
    // .../titel for a comment. A bare host gets its root slash under either rule, and blank input
    // stays empty.
    const std::vector<Case> cases = {
        {"", "", ""},
        {" \u00A0 ", "", ""},
        {"/titel?replytocom=5#respond", "https://news.tevlo.example/titel/",
         "https://news.tevlo.example/titel?replytocom=5#respond"},
        {"https://news.tevlo.example/titel/", "https://news.tevlo.example/titel/",
         "https://news.tevlo.example/titel/"},
        {"/titel/#comment-12", "https://news.tevlo.example/titel/", "https://news.tevlo.example/titel/#comment-12"},
        {" titel ", "https://news.tevlo.example/titel/", "https://news.tevlo.example/titel"},
        {"//andere.example/a?b=1", "https://andere.example/a/", "https://andere.example/a?b=1"},
        {"https://andere.example", "https://andere.example/", "https://andere.example/"},
    };
    for (const Case& c : cases) {
        const std::string article = normalize_article_url(c.url, BASE);
        const std::string comment = normalize_comment_url(c.url, BASE);
        EXPECT_EQ(article, c.article) << c.url;
        EXPECT_EQ(comment, c.comment) << c.url;
        // Stored records are normalised again when read back.
        EXPECT_EQ(normalize_article_url(article, BASE), article) << c.url;
        EXPECT_EQ(normalize_comment_url(comment, BASE), comment) << c.url;
    }
}

TEST(UrlNormalize, DefaultBaseIsTheNewsSite) {
    // The expected values are appended straight to this address, so they hold only while it ends
    // with a slash.
    const std::string& site = core::site().NEWS_WEBSITE;
    EXPECT_EQ(normalize_article_url("/titel?x=1"), site + "titel/");
    EXPECT_EQ(normalize_comment_url("/titel/#comment-12"), site + "titel/#comment-12");
}

TEST(IdentityComment, CommentAddressIsTheIdentity) {
    // Once there is a comment address it is the whole id; the author plays no part and nothing is
    // hashed.
    EXPECT_EQ(build_comment_id({.author = "Anna", .comment_url = "https://news.tevlo.example/t/#comment-3"}),
              "https://news.tevlo.example/t/#comment-3");

    const std::string& site = core::site().NEWS_WEBSITE;
    const RecentComment comment = RecentComment::from_dict(nlohmann::json{
        {"author", "Anna"},
        {"article_title", "Titel"},
        {"article_url", "/titel/?replytocom=5"},
        {"comment_url", " /titel/#comment-12 "},
    });
    // The addresses are trimmed, resolved and normalised before the id is taken, so the id is the
    // full comment address and not the relative text in the map. The article loses its replytocom
    // query on the way.
    EXPECT_EQ(comment.article_url, site + "titel/");
    EXPECT_EQ(comment.comment_url, site + "titel/#comment-12");
    EXPECT_EQ(comment.comment_id, site + "titel/#comment-12");

    // A stored id is trimmed and otherwise taken as it is. It needs to be neither an address nor a
    // digest.
    const RecentComment stored = RecentComment::from_dict(nlohmann::json{{"comment_id", " eigene-id "}});
    EXPECT_EQ(stored.comment_id, "eigene-id");
}

TEST(IdentityComment, DigestIgnoresLetterCaseButNotTheAddress) {
    const std::string id = build_comment_id({
        .author = " Anna ",
        .article_title = "Neue Straße",
        .article_url = "https://news.tevlo.example/titel/",
        .raw_text = "Gute Idee",
    });
    EXPECT_EQ(id, "e3061d06b6415bc962f867bd0aebe70d3163e59d3ecf93dd058c374f6a1ca653");
    // Author, title and text are trimmed and case-folded before hashing. Folding turns ß into ss,
    // which is why "NEUE STRASSE" matches "Neue Straße"; plain lower-casing would leave them
    // different. The no-break space at the end of the text is trimmed.
    EXPECT_EQ(build_comment_id({
                  .author = "ANNA",
                  .article_title = "NEUE STRASSE",
                  .article_url = "https://news.tevlo.example/titel/",
                  .raw_text = "gute idee\u00A0",
              }),
              id);
    // Only the T in the path differs. Paths can be case-sensitive, so the address goes into the
    // digest unfolded.
    EXPECT_NE(build_comment_id({
                  .author = "Anna",
                  .article_title = "Neue Straße",
                  .article_url = "https://news.tevlo.example/Titel/",
                  .raw_text = "Gute Idee",
              }),
              id);
    // Two spaces inside the title give another id, since whitespace is trimmed at the ends but not
    // collapsed within. The lookup keys below do collapse it.
    EXPECT_NE(build_comment_id({
                  .author = "Anna",
                  .article_title = "Neue  Straße",
                  .article_url = "https://news.tevlo.example/titel/",
                  .raw_text = "Gute Idee",
              }),
              id);

    const RecentComment lower = RecentComment::from_dict(nlohmann::json{
        {"author", "anna"}, {"article_title", "neue straße"}, {"raw_text", "gute idee"}});
    const RecentComment upper = RecentComment::from_dict(nlohmann::json{
        {"author", "ANNA"}, {"article_title", "NEUE STRASSE"}, {"raw_text", "GUTE IDEE"}});
    EXPECT_TRUE(is_lower_hex_digest(lower.comment_id)) << lower.comment_id;
    EXPECT_EQ(lower.comment_id, upper.comment_id);
}

TEST(IdentityService, DigestOfCategoryTitleAddressAndDate) {
    constexpr std::string_view page = "https://news.tevlo.example/jobs-2/";
    const std::string id = build_service_entry_id("jobs", " Koch (m/w/d) ", page, "12.05.2025");
    // sha256 of "jobs\nkoch (m/w/d)\nhttps://news.tevlo.example/jobs-2/\n12.05.2025"
    EXPECT_EQ(id, "f21ba6fc252faf43923b7ca646036bbe30b4b7ad49e58bd363644c49bcc343fd");
    // Category and title are trimmed and folded; the address is not, as the last check shows.
    EXPECT_EQ(build_service_entry_id(" JOBS ", "KOCH (M/W/D)", page, "12.05.2025"), id);
    // The date text is part of the digest, so the same ad published on another day is a new entry
    // with its own id.
    EXPECT_NE(build_service_entry_id("jobs", "Koch (m/w/d)", page, "13.05.2025"), id);
    EXPECT_NE(build_service_entry_id("jobs", "Koch (m/w/d)", "https://news.tevlo.example/JOBS-2/", "12.05.2025"),
              id);
}

TEST(IdentityService, FromDictBuildsMissingIdFromNormalisedFields) {
    const nlohmann::json map = {
        {"category", " jobs "},
        {"category_label", "Job"},
        {"title", "Koch (m/w/d)"},
        {"url", "jobs-2/"},
        {"published_text", "12.05.2025"},
    };
    const ServiceEntry first = ServiceEntry::from_dict(map);
    const std::string& site = core::site().NEWS_WEBSITE;
    EXPECT_EQ(first.url, site + "jobs-2/");
    // The digest uses the trimmed category and the resolved address: "jobs-2/" has become the site
    // address plus "jobs-2/". The label is left out, so renaming a category for display doesn't
    // change ids.
    EXPECT_EQ(first.entry_id, build_service_entry_id("jobs", "Koch (m/w/d)", site + "jobs-2/", "12.05.2025"));
    EXPECT_EQ(ServiceEntry::from_dict(map).entry_id, first.entry_id);

    // A stored id wins over the computed one, although the other fields are unchanged and would
    // give the digest.
    nlohmann::json stored = map;
    stored["entry_id"] = "alte-id";
    EXPECT_EQ(ServiceEntry::from_dict(stored).entry_id, "alte-id");
}

TEST(IdentityLookupKeys, IgnoreCaseAndInnerWhitespace) {
    // Runs of mixed whitespace, here a no-break space between two blanks, a tab and a double
    // blank, each shrink to one space, and the ends are trimmed.
    EXPECT_EQ(_lookup_text("  Neue \u00A0 STRASSE\tim  Ort "), "neue strasse im ort");
    EXPECT_EQ(_known_article_key("  Neue   Straße  IM Ort "), _known_article_key("neue strasse im ort"));
    EXPECT_EQ(_known_article_key("Neue Straße"), (LookupKey{"article", "neue strasse"}));
    EXPECT_EQ(_known_service_key(" Jobs ", "Koch  (M/W/D)"), _known_service_key("jobs", "koch (m/w/d)"));
    EXPECT_EQ(_known_service_key("Jobs", "Koch"), (LookupKey{"service", "jobs", "koch"}));
    EXPECT_EQ(_known_comment_key("ANNA\u00A0 B.", " Neue Straße"), _known_comment_key("anna b.", "neue strasse"));
    EXPECT_EQ(_known_comment_key("Anna", "Titel"), (LookupKey{"comment", "anna", "titel"}));
    // The first part names the kind of record, so an article and a service entry with the same
    // title can't collide in one map of known times.
    EXPECT_NE(_known_article_key("koch"), _known_service_key("", "koch"));
}

TEST(RecordNewsServiceError, CarriesStateAndMessage) {
    try {
        throw NewsServiceError(core::FetchStatus::offline, "Die Nachrichtenseite ist nicht erreichbar.");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Die Nachrichtenseite ist nicht erreichbar.");
        const auto* news_error = dynamic_cast<const NewsServiceError*>(&error);
        // Has to be the ASSERT form, which leaves the test on failure; the next line would
        // otherwise dereference a null pointer.
        ASSERT_NE(news_error, nullptr);
        EXPECT_EQ(news_error->status(), core::FetchStatus::offline);
    }
}

}  // namespace
}  // namespace tevlo::news
