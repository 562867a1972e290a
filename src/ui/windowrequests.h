#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// Windows that a screen opens but that a library above its own builds: the
// item search opens a purchase invoice, the sales invoice the salesman list
// of the counter screens. The screen asks with a small struct that says what
// it wants; the library that has the window answers that kind of request
// once, in its commands file at start-up:
//
//     WindowRequests::answer<ShowSalesSearch>([](const ShowSalesSearch&) { sale_search().showFromMainMenu(); });
//     WindowRequests::ask(ShowSalesSearch{});
//
// An answer may return false to leave the request to the next one (several
// libraries answer `ShowDocument`, each for its own windows). A request
// nobody answers does nothing: a program or a test without that library.
namespace WindowRequests {

template <class Request>
using Answer = std::function<bool(const Request&)>;

template <class Request>
std::vector<Answer<Request>>& answersTo()
{
    static std::vector<Answer<Request>> answers;
    return answers;
}

template <class Request, class Fn>
void answer(Fn fn)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, const Request&>>)
        answersTo<Request>().push_back([fn = std::move(fn)](const Request& r) {
            fn(r);
            return true;
        });
    else
        answersTo<Request>().push_back(std::move(fn));
}

// True when an answer took the request.
template <class Request>
bool ask(const Request& request)
{
    // Copied: an answer may register or forget answers while it runs.
    const std::vector<Answer<Request>> answers = answersTo<Request>();
    for (const Answer<Request>& a : answers)
        if (a(request))
            return true;
    return false;
}

template <class Request>
bool answered()
{
    return !answersTo<Request>().empty();
}

// Tests replace the program's answers with their own.
template <class Request>
void forget()
{
    answersTo<Request>().clear();
}

} // namespace WindowRequests
