#pragma once
// What the appointment dialog needs of the main window: the trade link, the four
// appointment requests (the main window fills the head of each record and sends it) and
// the two bank lists. GUI thread only.

struct TAppointmentReqParam;

class IAppointmentHost {
public:
    virtual ~IAppointmentHost() = default;
    virtual bool IsTradeLinkUp() = 0;
    virtual void QueryAppointments(const TAppointmentReqParam& input) = 0;   // 1525
    virtual void RegisterAppointment(const TAppointmentReqParam& input) = 0; // 1051
    virtual void DrawAppointment(const TAppointmentReqParam& input) = 0;     // 1052
    virtual void CancelAppointment(const TAppointmentReqParam& input) = 0;   // 1053
    // The transfer banks (452) and the appointment banks (1527): a known list is handed to
    // the dialog through LoadBankList, an empty one is asked of the server.
    virtual void QueryBankList() = 0;
    virtual void QueryAppointmentBanks() = 0;
};
