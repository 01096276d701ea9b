/*
 * Carries numbered messages between event handlers along two paths: a send runs the handler before
 * it returns and hands back the result, while a post only queues the message and can report
 * nothing.
 */
#include "TorvikQuellbrook/controls/PrivateMessages.h"

#include "TorvikQuellbrook/controls/WindowThread.h"

wxDEFINE_EVENT(EVT_PRIVATE_MESSAGE_TYPE, CPrivateMessageEvent);
wxDEFINE_EVENT(EVT_DASHBOARD_BUSY, wxCommandEvent);

CPrivateMessageEvent::CPrivateMessageEvent(int nMessage, wxUIntPtr wParam)
    : wxEvent(nMessage, EVT_PRIVATE_MESSAGE_TYPE), m_wParam(wParam)
{
}

wxIntPtr SendPrivateMessage(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam)
{
    if (!pReceiver || !CheckWindowThread("SendPrivateMessage"))
        return 0;
    CPrivateMessageEvent event(nMessage, wParam);
    event.SetEventObject(pReceiver);
    pReceiver->ProcessEvent(event);
    return event.GetResult();
}

void PostPrivateMessage(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam)
{
    if (!pReceiver)
        return;
    CPrivateMessageEvent event(nMessage, wParam);
    event.SetEventObject(pReceiver);
    // AddPendingEvent queues a clone, so the local event may end with this function.
    pReceiver->AddPendingEvent(event);
}

