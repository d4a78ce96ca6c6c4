/*
 * Runs page scripts that build and change URL and URLSearchParams objects and compares the text
 * each script ends with. The scripts cover the parts of a parsed URL, the link between a URL and
 * its searchParams in both directions, the accepted ways to initialise parameters, and iteration.
 * They all run in one frame, so each script declares its variables anew.
 */
#include <gtest/gtest.h>

#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class UrlObjectScriptTest : public FrameTest {};

// In the iteration row, 'a=1&&b' holds two pairs, as the empty piece is skipped and b gets an
// empty value. The loop visits both and appends z each time, so forEach and keys() then see four.
TEST_F(UrlObjectScriptTest, PageScriptsMakeAndChangeUrls) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // In the rows with try, the script's result is the value of the catch block. Were nothing
  // thrown, the result would be something other than "true" and the row would fail.
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"var u = new URL('b/c?x=1#h', 'https://h.test:8080/a/'); [u.href, u.origin, u.protocol,"
       " u.host, u.hostname, u.port, u.pathname, u.search, u.hash].join()",
       "https://h.test:8080/a/b/c?x=1#h,https://h.test:8080,https:,h.test:8080,h.test,8080,"
       "/a/b/c,?x=1,#h"},
      {"try { new URL('relative') } catch (e) { e instanceof TypeError }", "true"},
      {"try { new URL('a', 'bad base') } catch (e) { e instanceof TypeError }", "true"},
      {"try { URL('https://h.test/') } catch (e) { e instanceof TypeError }", "true"},
      {"var u = new URL('https://h.test/?a=1'); var p = u.searchParams; p.append('b', 'x y');"
       " [u.search, p === u.searchParams, p instanceof URLSearchParams, p.get('b'), p.size]"
       ".join()",
       "?a=1&b=x+y,true,true,x y,2"},
      {"var u = new URL('https://h.test/p'); u.search = '?q=2'; u.hash = 'top';"
       " u.hostname = 'o.test'; u.searchParams.get('q') + ' ' + u + ' ' + JSON.stringify(u)",
       "2 https://o.test/p?q=2#top \"https://o.test/p?q=2#top\""},
      {"var p = new URLSearchParams('?a=1&a=2&b=3'); p.set('a', '9'); p.sort();"
       " [p.toString(), p.getAll('a').length, p.has('c'), p.get('c')].join()",
       "a=9&b=3,1,false,"},
      // Pairs, records and other objects initialise; a sequence that is no pair is refused.
      {"var p = new URLSearchParams([['a', '1'], ['b', 2]]); var q = new URLSearchParams(p);"
       " p.append('c', '3'); [p, q, new URLSearchParams({x: 'y z', w: ''})].join('|')",
       "a=1&b=2&c=3|a=1&b=2|x=y+z&w="},
      {"try { new URLSearchParams([['a', '1', '2']]) } catch (e) { e instanceof TypeError }",
       "true"},
      // Iteration reads a snapshot: pairs added meanwhile are not visited.
      {"var p = new URLSearchParams('a=1&&b'); var seen = [];"
       " for (const [n, v] of p) { seen.push(n + ':' + v); p.append('z', '0'); }"
       " p.forEach((v, n, o) => seen.push(n + '=' + v + (o === p)));"
       " [seen.join(' '), [...p.keys()].length, [...p.values()].pop(), [...p.entries()][1][0]]"
       ".join()",
       "a:1 b: a=1true b=true z=0true z=0true,4,0,b"},
      // Removing the last pair leaves the URL without a query.
      {"var u = new URL('https://a.example/?a=1&&b'); u.searchParams.delete('a');"
       " u.searchParams.delete('b'); [u.search === '', u.href].join()",
       "true,https://a.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
