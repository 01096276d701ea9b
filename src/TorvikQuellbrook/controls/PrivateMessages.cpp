#include "TorvikQuellbrook/controls/PrivateMessages.h"

#include <future>
#include <memory>

#include <wx/thread.h>

wxDEFINE_EVENT(EVT_PRIVATE_MESSAGE_TYPE, CPrivateMessageEvent);
wxDEFINE_EVENT(EVT_DASHBOARD_BUSY, wxCommandEvent);

CPrivateMessageEvent::CPrivateMessageEvent(int nMessage, wxUIntPtr wParam)
    : wxEvent(nMessage, EVT_PRIVATE_MESSAGE_TYPE), m_wParam(wParam)
{
}

namespace
{
wxIntPtr Deliver(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam)
{
    CPrivateMessageEvent event(nMessage, wParam);
    event.SetEventObject(pReceiver);
    pReceiver->ProcessEvent(event);
    return event.GetResult();
}

// The answer a waiting worker gets: set by the handler's run, or by the destruction of a call that
// never ran (its receiver went away first).
class CAnswer
{
public:
    ~CAnswer()
    {
        if (!m_bSet)
            m_promise.set_value(0);
    }
    void Set(wxIntPtr nResult)
    {
        m_bSet = true;
        m_promise.set_value(nResult);
    }
    std::future<wxIntPtr> Future() { return m_promise.get_future(); }

private:
    std::promise<wxIntPtr> m_promise;
    bool m_bSet = false;
};
}

wxIntPtr SendPrivateMessage(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam)
{
    if (!pReceiver)
        return 0;
    if (wxThread::IsMain())
        return Deliver(pReceiver, nMessage, wParam);

    auto pAnswer = std::make_shared<CAnswer>();
    std::future<wxIntPtr> answer = pAnswer->Future();
    pReceiver->CallAfter([pAnswer, pReceiver, nMessage, wParam]() mutable {
        pAnswer->Set(Deliver(pReceiver, nMessage, wParam));
    });
    pAnswer.reset(); // from here on only the queued call holds it
    return answer.get();
}

void PostPrivateMessage(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam)
{
    if (!pReceiver)
        return;
    CPrivateMessageEvent event(nMessage, wParam);
    event.SetEventObject(pReceiver);
    pReceiver->AddPendingEvent(event);
}

