// The bundled user guide: the application opens it at #Main_Contents in any
// desktop browser, so its anchors must resolve, its markup must nest, it must
// load nothing from outside, and the keywords and conditions it documents
// must be ones the calculator really has.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/operations.h"
#include "platform/resources.h"

namespace {

// The two literals are joined at compile time, so NUMBREL_SOURCE_DIR has to be defined as a quoted
// string.
const char* const kHelpPath = NUMBREL_SOURCE_DIR "/resources/help/Numbrel Pro help.htm";

// An attribute written without a value has an empty one, the same as name="".
struct Attribute {
  std::string name;   // lower case
  std::string value;  // entities left as written
};

// One start or end tag. The offsets count bytes in the page text, so a tag can be copied freely,
// but it needs that text to be of use.
struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::vector<Attribute> attributes;
  size_t offset = 0;   // of the '<'
  size_t end = 0;      // just past the '>'
  int line = 0;

  // The name must be given in lower case, as the tokenizer stores it. If an attribute is repeated,
  // the first one counts. The pointer leads into this tag and lasts only as long as its attribute
  // list is unchanged.
  const Attribute* Find(const std::string& attr) const {
    for (const Attribute& a : attributes)
      if (a.name == attr) return &a;
    return nullptr;
  }
};

// The cast matters because tolower is undefined for negative values, which the bytes of UTF-8 text
// can be where char is signed. The length never changes, so an offset found in the lowered copy
// also holds in the original; Tokenize and the stylesheet check rely on that.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The few entities the page uses in attribute values and code texts.
std::string DecodeEntities(const std::string& s) {
  static const std::map<std::string, std::string> kEntities = {
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  std::string out;
  // Works in a single pass, so replaced text is not decoded again: "&amp;lt;" becomes "&lt;" and
  // not "<". An unknown entity, a numeric one or a lone '&' stays as written.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      size_t semi = s.find(';', i);
      if (semi != std::string::npos) {
        auto it = kEntities.find(s.substr(i + 1, semi - i - 1));
        if (it != kEntities.end()) {
          out += it->second;
          // Leaves i on the semicolon; the loop's own step then moves past it.
          i = semi;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

// A small tokenizer: enough HTML to find tags, their attributes and the text
// between them. Comments and the doctype are skipped; the content of <style>
// is raw text. Malformed markup is reported through `problems`.
class HelpPage {
 public:
  // Returns false only if the file cannot be opened; faults in the markup go to problems()
  // instead. It adds to the members without clearing them, so it is meant to be called once for
  // each object.
  bool Load() {
    // Binary mode keeps the bytes as they are in the file, so the UTF-8 check sees the real
    // contents and offsets do not depend on the platform's line endings.
    std::ifstream in(kHelpPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text_ = buffer.str();
    for (size_t i = 0; i < text_.size(); ++i)
      if (text_[i] == '\n') newlines_.push_back(i);
    // Must come after the newline table is filled, since each tag and each message asks LineAt for
    // its line.
    Tokenize();
    return true;
  }

  const std::string& text() const { return text_; }
  const std::vector<Tag>& tags() const { return tags_; }
  const std::vector<std::string>& problems() const { return problems_; }

  int LineAt(size_t offset) const {
    return static_cast<int>(std::upper_bound(newlines_.begin(), newlines_.end(), offset) - newlines_.begin()) + 1;
  }

  // The text between a start tag and the next tag.
  std::string TextAfter(const Tag& tag) const {
    size_t next = text_.find('<', tag.end);
    return text_.substr(tag.end, next == std::string::npos ? std::string::npos : next - tag.end);
  }

 private:
  void Problem(size_t offset, const std::string& what) {
    problems_.push_back("line " + std::to_string(LineAt(offset)) + ": " + what);
  }

  // Jumps from one '<' to the next. An unclosed comment, declaration, tag or raw text element ends
  // the scan, because nothing after it can be read reliably; the tags found so far are kept.
  void Tokenize() {
    size_t i = 0;
    while ((i = text_.find('<', i)) != std::string::npos) {
      // Has to be tested before "<!", which a comment also begins with: a '>' inside the comment
      // would otherwise be taken for its end.
      if (text_.compare(i, 4, "<!--") == 0) {
        size_t close = text_.find("-->", i + 4);
        if (close == std::string::npos) return Problem(i, "comment never closed");
        i = close + 3;
        continue;
      }
      if (text_.compare(i, 2, "<!") == 0) {
        size_t close = text_.find('>', i);
        if (close == std::string::npos) return Problem(i, "declaration never closed");
        i = close + 1;
        continue;
      }
      Tag tag;
      if (!ReadTag(i, &tag)) return;
      tags_.push_back(tag);
      i = tag.end;
      // A '<' in a style sheet or script starts no tag, so the scan goes straight to the end tag.
      // It stops on that tag, not after it, so that the next round stores it and the nesting check
      // sees the pair.
      if (!tag.closing && (tag.name == "style" || tag.name == "script")) {
        size_t close = Lower(text_).find("</" + tag.name, i);
        if (close == std::string::npos) return Problem(tag.offset, "<" + tag.name + "> never closed");
        i = close;
      }
    }
  }

  // Reads the tag at start and sets its end. True means that the scan can go on from there, even
  // after a reported problem; false means that the text ran out inside the tag, which is then not
  // stored.
  bool ReadTag(size_t start, Tag* tag) {
    tag->offset = start;
    tag->line = LineAt(start);
    size_t p = start + 1;
    if (p < text_.size() && text_[p] == '/') {
      tag->closing = true;
      ++p;
    }
    size_t nameStart = p;
    while (p < text_.size() && std::isalnum(static_cast<unsigned char>(text_[p]))) ++p;
    // The '<' is reported and passed over by one character, so the rest of the page is still
    // scanned. The tag is stored with an empty name.
    if (p == nameStart) {
      Problem(start, "a '<' that starts no tag (write &lt;)");
      tag->end = start + 1;
      return true;
    }
    tag->name = Lower(text_.substr(nameStart, p - nameStart));
    // Each round skips blanks, then either ends the tag or reads one attribute.
    for (;;) {
      while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
      if (p >= text_.size()) {
        Problem(start, "tag <" + tag->name + "> never closed");
        return false;
      }
      if (text_[p] == '>') {
        tag->end = p + 1;
        return true;
      }
      // Only a slash directly before '>' counts as self-closing; any other slash between
      // attributes gives an empty name below and is reported.
      if (text_.compare(p, 2, "/>") == 0) {
        tag->selfClosing = true;
        tag->end = p + 2;
        return true;
      }
      size_t attrStart = p;
      while (p < text_.size() && !std::isspace(static_cast<unsigned char>(text_[p])) && text_[p] != '=' &&
             text_[p] != '>' && text_[p] != '/')
        ++p;
      Attribute attr;
      attr.name = Lower(text_.substr(attrStart, p - attrStart));
      // Happens at a '/' or '=' where a name should start. The character must be skipped, or the
      // loop would stay at this place for ever.
      if (attr.name.empty()) {
        Problem(p, "stray character in <" + tag->name + ">");
        ++p;
        continue;
      }
      // The '=' has to follow the name without a blank. In "id = x" the name ends at the blank,
      // and the '=' is then reported as a stray character.
      if (p < text_.size() && text_[p] == '=') {
        ++p;
        if (p < text_.size() && (text_[p] == '"' || text_[p] == '\'')) {
          char quote = text_[p];
          // Only the same kind of quote ends the value, so it may contain '>' , blanks and the
          // other kind of quote.
          size_t close = text_.find(quote, p + 1);
          if (close == std::string::npos) {
            Problem(p, "attribute value never closed");
            return false;
          }
          attr.value = text_.substr(p + 1, close - p - 1);
          p = close + 1;
        } else {
          // A value without quotes ends at a blank or '>' and keeps its slashes, so a path stays
          // whole. In "<br class=x/>" the value is therefore "x/", and the tag does not count as
          // self-closing.
          size_t valueStart = p;
          while (p < text_.size() && !std::isspace(static_cast<unsigned char>(text_[p])) && text_[p] != '>') ++p;
          attr.value = text_.substr(valueStart, p - valueStart);
        }
      }
      tag->attributes.push_back(attr);
    }
  }

  std::string text_;
  std::vector<size_t> newlines_;  // offsets, for line numbers in messages
  std::vector<Tag> tags_;
  std::vector<std::string> problems_;
};

// Reads the page once for the whole suite and shares it between the tests, which only read it. The
// tests can count on a page that was loaded and tokenized without problems, since SetUp fails
// before their bodies run otherwise.
class HelpPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    page_ = new HelpPage;
    // The result is kept and not checked here; SetUp checks it, so each test reports an unreadable
    // page itself.
    loaded_ = page_->Load();
  }
  static void TearDownTestSuite() {
    delete page_;
    page_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(loaded_) << "cannot read " << kHelpPath;
    // GoogleTest evaluates the message only when the check fails, so front() is never called on an
    // empty list.
    ASSERT_TRUE(page_->problems().empty()) << page_->problems().front();
  }

  // id -> line of every element that has one.
  static std::multimap<std::string, int> Ids() {
    // A multimap keeps repeated ids, which a plain map would merge, so count() can show a
    // duplicate. The keys are decoded because link targets are decoded before they are looked up.
    std::multimap<std::string, int> ids;
    for (const Tag& tag : page_->tags())
      if (const Attribute* id = tag.Find("id"); id && !tag.closing) ids.emplace(DecodeEntities(id->value), tag.line);
    return ids;
  }

  // The start tags whose class list holds cls, with the text that follows.
  static std::vector<std::pair<std::string, int>> TextsOfClass(const std::string& tagName, const std::string& cls) {
    std::vector<std::pair<std::string, int>> out;
    for (const Tag& tag : page_->tags()) {
      if (tag.closing || tag.name != tagName) continue;
      const Attribute* c = tag.Find("class");
      if (!c) continue;
      // Splits the class list at blanks and compares whole names: class="kw wide" matches "kw",
      // while class="kwx" does not.
      std::istringstream classes(c->value);
      std::string one;
      while (classes >> one)
        if (one == cls) out.emplace_back(DecodeEntities(page_->TextAfter(tag)), tag.line);
    }
    return out;
  }

  static HelpPage* page_;
  static bool loaded_;
};

HelpPage* HelpPageTest::page_ = nullptr;
bool HelpPageTest::loaded_ = false;

TEST_F(HelpPageTest, OpensAtTheTableOfContents) {
  auto ids = Ids();
  EXPECT_EQ(ids.count("Main_Contents"), 1u) << "the application opens the page at #Main_Contents";
  // The contents come before every section they list.
  size_t contents = page_->text().find("id=\"Main_Contents\"");
  size_t firstSection = page_->text().find("<section");
  ASSERT_NE(contents, std::string::npos);
  // The contents must start before the first section; if there were no section, find would give
  // npos, the largest value, and the comparison would hold.
  EXPECT_LT(contents, firstSection);
}

TEST_F(HelpPageTest, EveryInPageLinkHasItsAnchorAndIdsAreUnique) {
  auto ids = Ids();
  // Each entry is visited, so a repeated id is reported once for every line it stands on.
  for (const auto& [id, line] : ids) EXPECT_EQ(ids.count(id), 1u) << "id \"" << id << "\" repeated (line " << line << ")";

  int links = 0;
  for (const Tag& tag : page_->tags()) {
    if (tag.closing || tag.name != "a") continue;
    const Attribute* href = tag.Find("href");
    // Only links within the page are checked; one that leads to another page needs no anchor here.
    if (!href || href->value.empty() || href->value[0] != '#') continue;
    ++links;
    std::string target = DecodeEntities(href->value.substr(1));
    EXPECT_EQ(ids.count(target), 1u) << "line " << tag.line << ": href=\"#" << target << "\" has no anchor";
  }
  // Without this the test would pass on a page whose links were no longer recognised, since the
  // loop would then check nothing.
  EXPECT_GT(links, 0);
}

TEST_F(HelpPageTest, ContentsListEverySection) {
  // Every section and subsection heading can be reached from the contents.
  std::set<std::string> listed;
  const std::string& text = page_->text();
  // Searches for the literal text, so the id has to be the first attribute of the nav element and
  // stand in double quotes.
  size_t navStart = text.find("<nav id=\"Main_Contents\"");
  size_t navEnd = text.find("</nav>", navStart);
  ASSERT_NE(navStart, std::string::npos);
  ASSERT_NE(navEnd, std::string::npos);
  for (const Tag& tag : page_->tags()) {
    // A link counts as part of the contents by its position between the start of the nav element
    // and its end tag.
    if (tag.offset < navStart || tag.offset > navEnd || tag.closing || tag.name != "a") continue;
    if (const Attribute* href = tag.Find("href"); href && !href->value.empty() && href->value[0] == '#')
      listed.insert(href->value.substr(1));
  }
  for (const Tag& tag : page_->tags()) {
    if (tag.closing || (tag.name != "section" && tag.name != "h3")) continue;
    const Attribute* id = tag.Find("id");
    // Has to be fatal, since the next line reads the id through this pointer.
    ASSERT_TRUE(id) << "line " << tag.line << ": <" << tag.name << "> without an id cannot be linked";
    // Both sides are compared as written, without decoding entities, so a link in the contents
    // must spell the id exactly as the heading does.
    EXPECT_TRUE(listed.count(id->value)) << "line " << tag.line << ": #" << id->value << " is not in the contents";
  }
}

TEST_F(HelpPageTest, ElementsNestProperly) {
  // Void elements have no end tag; every other element is closed explicitly, in order.
  static const std::set<std::string> kVoid = {"meta", "br", "hr", "img", "link", "col", "wbr", "input", "source"};
  // The start tags still waiting for their end tags, innermost last. The pointers lead into the
  // page's tag list, which does not change after loading.
  std::vector<const Tag*> open;
  for (const Tag& tag : page_->tags()) {
    // A void element never goes on the stack, and "<br>" and "<br/>" are both accepted.
    if (kVoid.count(tag.name)) {
      EXPECT_FALSE(tag.closing) << "line " << tag.line << ": </" << tag.name << "> closes a void element";
      continue;
    }
    if (!tag.closing) {
      // HTML ignores the slash on an ordinary element and leaves it open, so the tag is still put
      // on the stack after the failure is reported.
      EXPECT_FALSE(tag.selfClosing) << "line " << tag.line << ": <" << tag.name << "/> is not closed in HTML";
      open.push_back(&tag);
      continue;
    }
    // These two checks are fatal: back() needs an element, and after a wrong end tag the stack no
    // longer matches the page, so every later message would mislead. For "<b><i></b>" the second
    // one reports that </b> closes <i>.
    ASSERT_FALSE(open.empty()) << "line " << tag.line << ": </" << tag.name << "> closes nothing";
    ASSERT_EQ(open.back()->name, tag.name)
        << "line " << tag.line << ": </" << tag.name << "> closes <" << open.back()->name << "> of line "
        << open.back()->line;
    open.pop_back();
  }
  // The message is built only if the check fails, when the stack does hold an element for back().
  EXPECT_TRUE(open.empty()) << "<" << open.back()->name << "> of line " << open.back()->line << " never closed";
}

TEST_F(HelpPageTest, IsSelfContainedUtf8) {
  // Declared and actually UTF-8.
  bool declared = false;
  for (const Tag& tag : page_->tags())
    if (const Attribute* cs = tag.Find("charset"); tag.name == "meta" && cs) declared = Lower(cs->value) == "utf-8";
  EXPECT_TRUE(declared) << "no <meta charset=\"utf-8\">";
  const std::string& t = page_->text();
  for (size_t i = 0; i < t.size();) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    // The leading bits of the first byte give the length of the character: 0x41 is below 0x80, so
    // 1; 0xC2 >> 5 is 6, so 2; 0xE2 >> 4 is 14, so 3; 0xF0 >> 3 is 30, so 4. A continuation byte
    // such as 0x80 cannot start a character and gives 0, which would also keep the loop from
    // moving on.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    ASSERT_NE(n, 0u) << "line " << page_->LineAt(i) << ": not UTF-8";
    // Must come before the loop below, which reads the n - 1 bytes that follow the first. Each of
    // them has to begin with the bits 10, so shifting it right by 6 gives 2.
    ASSERT_LE(i + n, t.size()) << "text ends inside a character";
    for (size_t k = 1; k < n; ++k)
      ASSERT_EQ(static_cast<unsigned char>(t[i + k]) >> 6, 2) << "line " << page_->LineAt(i) << ": not UTF-8";
    i += n;
  }

  // Nothing is loaded from elsewhere: no scripts, no external sources,
  // stylesheets or CSS imports.
  for (const Tag& tag : page_->tags()) {
    if (tag.closing) continue;
    EXPECT_NE(tag.name, "script") << "line " << tag.line;
    EXPECT_NE(tag.name, "iframe") << "line " << tag.line;
    for (const Attribute& a : tag.attributes) {
      // An href counts only on a link element, which the browser fetches by itself. One on an
      // anchor is followed only when the reader clicks it, so outside links in the text are
      // allowed.
      bool loads = a.name == "src" || a.name == "srcset" || a.name == "data" || (tag.name == "link" && a.name == "href");
      if (!loads) continue;
      std::string v = Lower(a.value);
      // The addresses are searched for anywhere in the value, because srcset can hold several. A
      // leading "//" also means another host, as it takes over only the scheme of the page.
      EXPECT_FALSE(v.find("http:") != std::string::npos || v.find("https:") != std::string::npos ||
                   v.rfind("//", 0) == 0)
          << "line " << tag.line << ": <" << tag.name << " " << a.name << "=\"" << a.value << "\"> loads from outside";
    }
    if (const Attribute* style = tag.Find("style")) {
      // Style attributes are held to a stricter rule than style sheets: no url( at all, not even a
      // local one.
      EXPECT_EQ(Lower(style->value).find("url("), std::string::npos) << "line " << tag.line;
    }
  }
  std::string lower = Lower(t);
  EXPECT_EQ(lower.find("@import"), std::string::npos);
  // Goes through each url( in the page. The offset comes from the lowered copy but also fits the
  // original, so LineAt can use it for the message.
  for (size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
    std::string target = lower.substr(at + 4, 12);
    EXPECT_TRUE(target.find("http") == std::string::npos && target.find("//") == std::string::npos)
        << "line " << page_->LineAt(at) << ": a stylesheet loads from outside";
  }
}

TEST_F(HelpPageTest, DocumentedKeywordsAndConditionsExist) {
  // <code class="kw"> names an operation keyword, <code class="cond"> a
  // condition as programs write them: a typo or an invented name fails here.
  std::set<std::string> keywords;
  for (int code = 0; code < kOperationCount; ++code) {
    const char* kw = OperationNameOf(code).keyword;
    // Operations with a null or empty keyword are left out, so an empty code element in the page
    // cannot match one of them.
    if (kw && *kw) keywords.insert(kw);
  }
  auto keywordTexts = TextsOfClass("code", "kw");
  // Guards against a loop that checks nothing, for example after the class was renamed in the
  // page.
  EXPECT_GT(keywordTexts.size(), 100u) << "the index should list the operations";
  // Checked in one direction only: a documented keyword must exist, but an operation missing from
  // the page does not fail. Conditions are checked both ways below.
  for (const auto& [text, line] : keywordTexts) EXPECT_TRUE(keywords.count(text)) << "line " << line << ": no operation is called \"" << text << "\"";

  std::set<std::string> conditions;
  constexpr uint16_t kConditionList = 1020;
  for (uint32_t i = 0; i < StringListCount(kConditionList); ++i) {
    char16_t name[64];
    StringListGet(kConditionList, i, name, 64);
    std::string narrow;
    // Keeps only the low byte of each character, so a name matches the page's UTF-8 text only if
    // it is plain ASCII. The loop ends at the terminating zero.
    for (const char16_t* c = name; *c; ++c) narrow += static_cast<char>(*c);
    // An empty entry in the list is dropped; otherwise the last loop would ask the page to
    // document a condition without a name.
    if (!narrow.empty()) conditions.insert(narrow);
  }
  auto conditionTexts = TextsOfClass("code", "cond");
  std::set<std::string> documented;
  for (const auto& [text, line] : conditionTexts) {
    EXPECT_TRUE(conditions.count(text)) << "line " << line << ": no condition is called \"" << text << "\"";
    // Entered even if the condition is unknown; that does no harm, because the last loop only
    // looks up names that come from the program's list.
    documented.insert(text);
  }
  for (const std::string& c : conditions) EXPECT_TRUE(documented.count(c)) << "condition \"" << c << "\" is not documented";
}

}  // namespace
