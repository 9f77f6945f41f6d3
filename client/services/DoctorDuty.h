// Which clinic a doctor serves at a date and time, and whether a time falls
// in the doctor's duty that day. The day is the week day of the record's
// date (Gregorian or Hijri) taken back by the record's day adjustment; times
// are compared with the periods of table DoctorDuty as stored. Look-ups that
// fail raise RemoteCallError.
#pragma once

#include "common/DutyAndBalance.h"

#include <QString>

// The clinic of the doctor's period covering the time; 0 when none.
int GetDutyClinic(int doctorId, int intDate, int dayAdjust, int time);
// That clinic's name: Name_e when `language` is 1, else Name_a; empty when none.
void GetDutyClinicName(int doctorId, int intDate, int dayAdjust, QString &name, int language, int time);
// 0 within a period, 1 outside the periods of a duty day, 2 on a day without duty.
int GetDutyType(int doctorId, int intDate, int dayAdjust, int time);
