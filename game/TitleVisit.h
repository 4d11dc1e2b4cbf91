#pragma once

// What each build of the title scene does with the saved record: the first visit of a process loads the
// record, or writes it out when there is none; the first three visits are counted across launches; from
// the third visit on, a new remote message raises the pushed-message alert once.
void countTitleVisit();
